#pragma once
// The real orbcast program as a child process, for end-to-end tests of what only a whole
// process shows (two games at once, signals, exit codes). Its stdout and stderr arrive
// through one pipe; the test reads lines as they come, which is how it waits for the game
// (a blocking read, never a sleep).
#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

class GameProcess {
public:
    // Starts build/orbcast with `args`.
    explicit GameProcess(const std::vector<std::string>& args);
    ~GameProcess();  // kills the game if it still runs
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // Reads output until a line containing `text` arrives (true) or the output ends (false).
    bool WaitForLine(const std::string& text);
    void Signal(int signal);
    // Reads the rest of the output and returns the exit code (-1 when a signal ended it).
    int Wait();
    // Everything read so far.
    const std::string& Output() const { return output_; }

    // Runs the game to its end: {exit code, output}.
    static std::pair<int, std::string> Run(const std::vector<std::string>& args);

private:
    bool ReadSome();
    pid_t pid_ = -1;
    int out_ = -1;
    int status_ = -1;
    bool exited_ = false;
    std::string output_;
    size_t scanned_ = 0;
};

}  // namespace testing_support
