/*
 * Spawns the game with its stdout and stderr on one pipe and gathers what it prints into output_.
 * WaitForLine and Wait both read through ReadSome, which blocks until bytes arrive or the pipe
 * ends. WaitForLine may be called several times before Wait, which drains the pipe and then reaps
 * the child.
 */
#include "support/GameProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <sstream>

extern char** environ;

namespace testing_support {

GameProcess::GameProcess(const std::vector<std::string>& args) {
    const std::string game = std::string(ORB_BINARY_DIR) + "/orbcast";
    // A game built for another processor runs under the emulator the build names.
    std::vector<std::string> words;
#ifdef ORB_GAME_EMULATOR
    std::istringstream emulator(ORB_GAME_EMULATOR);
    for (std::string word; emulator >> word;) words.push_back(word);
#endif
    words.push_back(game);
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not grow after this loop.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // If the parent kept the write end open, read would never report the end of the output and
    // Wait would hang.
    close(pipeFds[1]);
    out_ = pipeFds[0];
    if (rc == 0) pid_ = pid;
}

GameProcess::~GameProcess() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        (void)Wait();
    }
    if (out_ >= 0) close(out_);
}

bool GameProcess::ReadSome() {
    if (out_ < 0) return false;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n > 0) {
            output_.append(buffer, size_t(n));
            return true;
        }
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
}

bool GameProcess::WaitForLine(const std::string& text) {
    for (;;) {
        // The search restarts at scanned_, not at the newest bytes, so a text split between two
        // reads is still found. A match moves scanned_ past it, so the next call needs a later
        // occurrence.
        const size_t found = output_.find(text, scanned_);
        if (found != std::string::npos) {
            scanned_ = found + text.size();
            return true;
        }
        if (!ReadSome()) return false;
    }
}

void GameProcess::Signal(int signal) {
    if (pid_ > 0 && !exited_) kill(pid_, signal);
}

int GameProcess::Wait() {
    // Draining comes first: a child blocked on a full pipe would never exit, and waitpid would not
    // return.
    while (ReadSome()) {
    }
    if (pid_ <= 0) return -1;
    if (!exited_) {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0)
            if (errno != EINTR) return -1;
        // Once reaped, the pid may pass to another process; exited_ keeps Signal and the
        // destructor off it.
        exited_ = true;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return status_;
}

std::pair<int, std::string> GameProcess::Run(const std::vector<std::string>& args) {
    GameProcess game(args);
    const int code = game.Wait();
    return {code, game.Output()};
}

}  // namespace testing_support
