// Saved coins survive the game being killed at any moment: a child process adds coins one
// at a time and reports each committed value; it is killed with SIGKILL at random points,
// and the store it leaves behind must open clean, holding the last reported value or the
// one it was about to report.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/prefs/PrefsStore.h"
#include "support/LogCapture.h"
#include "support/RawSqlite.h"
#include "support/TempDir.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr const char* CHILD_ENV = "ORB_PREFS_DURABILITY_CHILD";

// The child: this test binary started again with CHILD_ENV naming the data directory.
// It runs before main, so no test runs in it; it adds coins until it is killed, writing
// each committed value to stdout as 8 raw bytes (one atomic pipe write).
[[noreturn]] void RunChild(const char* dataDir) {
    engine::Log::SetStderr(false);
    auto opened = engine::PrefsStore::Open(dataDir);
    if (!opened) _exit(3);
    int64_t coins = opened.Value()->GetInt("coin", 0);
    for (;;) {
        ++coins;
        opened.Value()->SetInt("coin", coins);
        if (write(STDOUT_FILENO, &coins, sizeof coins) != sizeof coins) _exit(4);
    }
}

const bool isChild = [] {
    if (const char* dir = std::getenv(CHILD_ENV)) RunChild(dir);
    return false;
}();

struct Child {
    pid_t pid = -1;
    int reports = -1;  // read end of the pipe
};

Child Spawn(const fs::path& dataDir) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back(std::string(CHILD_ENV) + "=" + dataDir.string());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, nullptr};

    Child child;
    int rc = posix_spawn(&child.pid, self, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        throw std::runtime_error("cannot start the child process");
    }
    child.reports = fds[0];
    return child;
}

// Reads one reported value; false at the end of the pipe.
bool ReadReport(int fd, int64_t& value) {
    size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&value);
    while (got < sizeof value) {
        ssize_t n = read(fd, bytes + got, sizeof value - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += size_t(n);
    }
    return true;
}

TEST(PrefsDurability, CoinsSurviveSigkillAtRandomMoments) {
    ASSERT_FALSE(isChild);
    testing_support::TempDir dir;
    testing_support::LogCapture log;
    const fs::path file = dir.Path() / engine::PrefsStore::FILE_NAME;
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> reportsBeforeKill(1, 400);
    std::uniform_int_distribution<int> extraSpin(0, 20000);

    int64_t saved = 0;
    for (int round = 0; round < 50; ++round) {
        const int wanted = reportsBeforeKill(random);
        SCOPED_TRACE("round " + std::to_string(round) + ", killed after " + std::to_string(wanted) +
                     " reports");
        Child child = Spawn(dir.Path());
        int64_t last = saved;
        int64_t value = 0;
        for (int i = 0; i < wanted && ReadReport(child.reports, value); ++i) {
            ASSERT_EQ(value, last + 1) << "each report is one more coin";
            last = value;
        }
        // Let the child run on for a moment of varying length, so the kill lands anywhere
        // in its write.
        volatile int sink = 0;
        for (int spin = extraSpin(random); spin > 0; --spin) sink = spin;
        (void)sink;
        kill(child.pid, SIGKILL);
        int status = 0;
        waitpid(child.pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself with status " << status;
        while (ReadReport(child.reports, value)) {
            ASSERT_EQ(value, last + 1);
            last = value;
        }
        close(child.reports);
        ASSERT_GT(last, saved) << "the child reported nothing";

        EXPECT_EQ(testing_support::RawSqlite(file).Query("PRAGMA integrity_check"), "ok");
        auto opened = engine::PrefsStore::Open(dir.Path());
        ASSERT_TRUE(opened) << opened.Text();
        ASSERT_TRUE(opened.Value()->MovedAside().empty()) << "the killed store was taken for broken";
        saved = opened.Value()->GetInt("coin", -1);
        ASSERT_TRUE(saved == last || saved == last + 1) << "saved " << saved << ", last reported " << last;
    }
}

}  // namespace
