// The real game in a real window on a virtual X display, played as a person plays it: a
// click on the start control, the right arrow held until level 1 is won, then a click on
// the success screen's button.
//
// Nothing here waits on a clock. Xvfb reports its display number once it takes clients
// (-displayfd); the game says on its log when the main menu takes the start tap; the run
// ends when the game exits: stopped with SIGTERM (as a closed window stops it) once the
// game logs that it is back on the main menu, and bounded by --frames in game frames. Every process started here is ended
// when the test ends, and dies with the test process if that is killed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/prefs/PrefsStore.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

extern char** environ;

namespace {

// The program `name` as found on PATH; empty when it is not installed.
std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const std::string file = (dir.empty() ? std::string(".") : dir) + "/" + name;
        if (access(file.c_str(), X_OK) == 0) return file;
    }
    return {};
}

// A started program. It is stopped with `stopSignal` and reaped when this goes, unless it
// was waited for; the kernel kills it with SIGKILL should the test process die first.
class Child {
public:
    // Runs `program` with `args` and `env`. `output` (when >= 0) becomes its stdout and
    // stderr; `inherited` (when >= 0) stays open in it under its own number.
    Child(const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& env, int output, int inherited, int stopSignal)
        : stopSignal_(stopSignal) {
        std::vector<char*> argv, envp;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ != 0) return;
        // Only async-signal-safe calls from here to the exec.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(126);
        if (output >= 0 && (dup2(output, STDOUT_FILENO) < 0 || dup2(output, STDERR_FILENO) < 0)) _exit(126);
        if (inherited >= 0 && fcntl(inherited, F_SETFD, 0) != 0) _exit(126);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    ~Child() {
        if (pid_ <= 0) return;
        kill(pid_, stopSignal_);
        Wait();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return pid_ > 0; }
    void Signal(int signal) const {
        if (pid_ > 0) kill(pid_, signal);
    }
    // Blocks until the program ends; its status as waitpid gives it, or -1 when it was
    // not started or has been waited for already.
    int Wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0)
            if (errno != EINTR) {
                status = -1;
                break;
            }
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    int stopSignal_;
};

std::string DescribeStatus(int status) {
    if (status < 0) return "not started";
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// The read end of a pipe, read in lines; everything read is kept for failure messages.
class PipeReader {
public:
    PipeReader() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) == 0) {
            read_ = fds[0];
            write_ = fds[1];
        }
    }
    ~PipeReader() {
        CloseWriteEnd();
        if (read_ >= 0) close(read_);
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    bool Open() const { return read_ >= 0; }
    int WriteEnd() const { return write_; }
    // Once the child holds its copy: end of file then comes when the child is gone.
    void CloseWriteEnd() {
        if (write_ >= 0) close(write_);
        write_ = -1;
    }
    // Blocks for the next whole line (without its line feed); false at end of file.
    bool ReadLine(std::string& line) {
        for (;;) {
            if (auto nl = pending_.find('\n'); nl != std::string::npos) {
                line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                return true;
            }
            char buffer[4096];
            const ssize_t n = read(read_, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (pending_.empty()) return false;
                line = std::move(pending_);
                pending_.clear();
                return true;
            }
            pending_.append(buffer, size_t(n));
            all_.append(buffer, size_t(n));
        }
    }
    // Blocks until a line containing `text`; false when the pipe ends first.
    bool ReadUntil(const std::string& text) {
        for (std::string line; ReadLine(line);)
            if (line.find(text) != std::string::npos) return true;
        return false;
    }
    void ReadToEnd() {
        for (std::string line; ReadLine(line);) {
        }
    }
    const std::string& All() const { return all_; }

private:
    int read_ = -1, write_ = -1;
    std::string pending_, all_;
};

// This process's environment with the given variables replaced (or added).
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& replaced) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool overridden = false;
        for (const std::string& r : replaced)
            overridden |= entry.compare(0, r.find('=') + 1, r, 0, r.find('=') + 1) == 0;
        if (!overridden) env.push_back(entry);
    }
    env.insert(env.end(), replaced.begin(), replaced.end());
    return env;
}

std::string FileText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A display of its own: Xvfb picks a free number and writes it once it takes clients.
// `display` is "DISPLAY=:N", or empty with `failure` saying why.
struct PrivateDisplay {
    std::unique_ptr<Child> server;
    std::string display;
    std::string failure;

    PrivateDisplay(const std::string& xvfb, const std::filesystem::path& dir, const std::string& size) {
        PipeReader displayNumber;
        const int xvfbLog = open((dir / "xvfb.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (!displayNumber.Open() || xvfbLog < 0) {
            failure = "cannot make Xvfb's pipe or log";
            if (xvfbLog >= 0) close(xvfbLog);
            return;
        }
        server = std::make_unique<Child>(
            xvfb,
            std::vector<std::string>{"-displayfd", std::to_string(displayNumber.WriteEnd()), "-screen", "0",
                                     size + "x24", "-nolisten", "tcp", "-noreset"},
            EnvironmentWith({}), xvfbLog, displayNumber.WriteEnd(), SIGTERM);
        close(xvfbLog);
        displayNumber.CloseWriteEnd();
        std::string number;
        if (!server->Started() || !displayNumber.ReadLine(number) || number.empty()) {
            failure = "Xvfb gave no display number:\n" + FileText(dir / "xvfb.log");
            return;
        }
        display = "DISPLAY=:" + number;
    }
};

}  // namespace

TEST(WindowedPlay, AClickOnStartAndTheRightArrowHeldWinLevelOneInARealWindow) {
    const std::string xvfb = FindProgram("Xvfb"), xdotool = FindProgram("xdotool");
    if (xvfb.empty() || xdotool.empty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (Debian packages xvfb and xdotool)";
    const std::string game = std::string(ORB_BINARY_DIR) + "/orbcast";
    ASSERT_EQ(access(game.c_str(), X_OK), 0) << game << " is not built";
    testing_support::TempDir dir("orbcast-windowed");

    PrivateDisplay screen(xvfb, dir.Path(), "480x800");
    ASSERT_FALSE(screen.display.empty()) << screen.failure;
    const std::string& display = screen.display;

    // The game in a window there, drawn by Mesa's software renderer, with no sound device.
    // --frames bounds the run at a minute of 60 frames a second should the level never end.
    // In a real window SDL talks to the desktop session through D-Bus, whose library keeps
    // a buffer to the end: a sanitizer build checks no leaks here (the GL driver's own are
    // suppressed by the engine, so offscreen runs do check).
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string noLeakCheck =
        "ASAN_OPTIONS=" + (sanitizer && *sanitizer ? std::string(sanitizer) + ":" : std::string()) +
        "detect_leaks=0";
    const std::filesystem::path data = dir.Path() / "data";
    PipeReader log;
    ASSERT_TRUE(log.Open());
    Child orbcast(game,
                  {"--seed", "1", "--frames", "3600", "--log-level", "debug",
                   "--data-dir", data.string(), "--assets", testing_support::AssetsDir().string()},
                  EnvironmentWith({display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                   "ALSOFT_DRIVERS=null", noLeakCheck}),
                  log.WriteEnd(), -1, SIGKILL);
    log.CloseWriteEnd();
    ASSERT_TRUE(orbcast.Started());
    ASSERT_TRUE(log.ReadUntil("state: game MainMenu, interface MainMenu"))
        << "the main menu never came up:\n"
        << log.All() << "\n(" << DescribeStatus(orbcast.Wait()) << ")";

    // As a person: a click on the start control (the whole window; its middle here), then
    // the right arrow pressed and held. The window is open and mapped before the first frame.
    const int personLog = open((dir.Path() / "xdotool.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(personLog, 0);
    Child person(xdotool,
                 {"search", "--onlyvisible", "--name", "^Orbcast$", "windowfocus", "%1", "mousemove",
                  "--window", "%1", "202", "360", "click", "1", "keydown", "Right"},
                 EnvironmentWith({display}), personLog, -1, SIGKILL);
    close(personLog);
    ASSERT_TRUE(person.Started());
    const int clicked = person.Wait();
    ASSERT_TRUE(WIFEXITED(clicked) && WEXITSTATUS(clicked) == 0)
        << "xdotool found no window named Orbcast or could not drive it (" << DescribeStatus(clicked)
        << "):\n"
        << FileText(dir.Path() / "xdotool.log");

    // The success screen: a click on its rewarded button (the coins multiplied) once it
    // has come up, 174 px above the bottom in the middle of the 404x720 window.
    ASSERT_TRUE(log.ReadUntil("end-level screen Success: its rewarded button is up"))
        << "no success screen came up:\n"
        << log.All();
    const int tapLog = open((dir.Path() / "xdotool-tap.log").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(tapLog, 0);
    Child tap(xdotool,
              {"search", "--onlyvisible", "--name", "^Orbcast$", "mousemove", "--window", "%1", "202", "546",
               "click", "1"},
              EnvironmentWith({display}), tapLog, -1, SIGKILL);
    close(tapLog);
    ASSERT_TRUE(tap.Started());
    const int tapped = tap.Wait();
    ASSERT_TRUE(WIFEXITED(tapped) && WEXITSTATUS(tapped) == 0)
        << "xdotool could not click the success screen (" << DescribeStatus(tapped) << "):\n"
        << FileText(dir.Path() / "xdotool-tap.log");

    // The click left the screen: the next level's main menu comes up, and the run is
    // stopped there.
    EXPECT_TRUE(log.ReadUntil("state: game MainMenu, interface MainMenu"))
        << "the success screen was not left:\n"
        << log.All();
    orbcast.Signal(SIGTERM);
    log.ReadToEnd();
    const int ended = orbcast.Wait();
    EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << DescribeStatus(ended) << "\n" << log.All();
    EXPECT_NE(log.All().find("state: game InGame"), std::string::npos)
        << "the click did not start the level\n"
        << log.All();
    ASSERT_NE(log.All().find("state: game WinStage"), std::string::npos)
        << "level 1 was not won within 3600 frames\n"
        << log.All();

    testing_support::LogCapture quiet;
    auto store = engine::PrefsStore::Open(data);
    ASSERT_TRUE(store) << store.Text();
    EXPECT_EQ(store.Value()->GetInt("win_count", 0), 1);
    EXPECT_EQ(store.Value()->GetInt("lose_count", 0), 0);
    EXPECT_EQ(store.Value()->GetInt("level", 0), 2);
}

// A landscape window: the game keeps its portrait view in the middle with bars at the
// sides, F11 (with no window manager to grant it) leaves the picture whole, a click on a
// bar starts nothing while one in the view does, and Escape then "QUIT" end the run.
TEST(WindowedPlay, ALandscapeWindowShowsThePortraitViewBetweenBarsAndQuitsFromThePause) {
    const std::string xvfb = FindProgram("Xvfb"), xdotool = FindProgram("xdotool");
    if (xvfb.empty() || xdotool.empty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (Debian packages xvfb and xdotool)";
    const std::string game = std::string(ORB_BINARY_DIR) + "/orbcast";
    ASSERT_EQ(access(game.c_str(), X_OK), 0) << game << " is not built";
    testing_support::TempDir dir("orbcast-windowed");

    PrivateDisplay screen(xvfb, dir.Path(), "1200x800");
    ASSERT_FALSE(screen.display.empty()) << screen.failure;
    const std::string& display = screen.display;

    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string noLeakCheck =
        "ASAN_OPTIONS=" + (sanitizer && *sanitizer ? std::string(sanitizer) + ":" : std::string()) +
        "detect_leaks=0";
    const std::filesystem::path state = dir.Path() / "state.json";
    PipeReader log;
    ASSERT_TRUE(log.Open());
    Child orbcast(game,
                  {"--seed", "1", "--frames", "3600", "--log-level", "debug", "--data-dir",
                   (dir.Path() / "data").string(), "--assets", testing_support::AssetsDir().string(),
                   "--state-out", state.string()},
                  EnvironmentWith({display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                   "ALSOFT_DRIVERS=null", noLeakCheck}),
                  log.WriteEnd(), -1, SIGKILL);
    log.CloseWriteEnd();
    ASSERT_TRUE(orbcast.Started());
    ASSERT_TRUE(log.ReadUntil("state: game MainMenu, interface MainMenu")) << log.All();

    // xdotool on the game's window, each call done before the next.
    auto person = [&](std::vector<std::string> steps) {
        std::vector<std::string> args{"search", "--onlyvisible", "--name", "^Orbcast$"};
        args.insert(args.end(), steps.begin(), steps.end());
        const int out =
            open((dir.Path() / "xdotool.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        Child run(xdotool, args, EnvironmentWith({display}), out, -1, SIGKILL);
        close(out);
        const int status = run.Wait();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    // 1000 x 500: the view is 281 x 500, from x 359 to 641.
    ASSERT_TRUE(person({"windowsize", "%1", "1000", "500"})) << FileText(dir.Path() / "xdotool.log");
    ASSERT_TRUE(log.ReadUntil("window: 1000x500 points, the view 281x500 at 359,0")) << log.All();
    ASSERT_TRUE(person({"key", "--window", "%1", "F11", "key", "--window", "%1", "F11"}));
    ASSERT_TRUE(person(
        {"mousemove", "--window", "%1", "150", "250", "click", "1", "key", "--window", "%1", "Escape"}));
    ASSERT_TRUE(log.ReadUntil("interface LevelMenu")) << log.All();
    EXPECT_EQ(log.All().find("state: game InGame"), std::string::npos) << "a click on a bar started play";
    ASSERT_TRUE(person({"key", "--window", "%1", "Escape"}));
    ASSERT_TRUE(log.ReadUntil("state: game MainMenu, interface MainMenu")) << log.All();
    ASSERT_TRUE(person({"mousemove", "--window", "%1", "500", "250", "click", "1"}));
    ASSERT_TRUE(log.ReadUntil("state: game InGame")) << "a click in the view starts play\n" << log.All();
    // "QUIT", the dialog's right button, at render (460, 480): inside it from the first
    // frame of the dialog's opening scale (0.75) on. Here that is (539, 312).
    ASSERT_TRUE(person({"key", "--window", "%1", "Escape"}));
    ASSERT_TRUE(log.ReadUntil("interface LevelMenu")) << log.All();
    ASSERT_TRUE(person({"mousemove", "--window", "%1", "539", "312", "click", "1"}));
    log.ReadToEnd();
    const int ended = orbcast.Wait();
    EXPECT_TRUE(WIFEXITED(ended) && WEXITSTATUS(ended) == 0) << DescribeStatus(ended) << "\n" << log.All();
    EXPECT_NE(log.All().find("the player quit from the pause dialog"), std::string::npos) << log.All();
    EXPECT_TRUE(std::filesystem::exists(state)) << "--state-out written on quit";
}

// The window taken off the screen in play (as a phone does to a game sent to the
// background): the pause opens, not one frame runs until the window is back, and the game
// then waits in the pause for the player.
TEST(WindowedPlay, AWindowTakenOffTheScreenInPlayPausesAndRunsNoFrameUntilItIsBack) {
    const std::string xvfb = FindProgram("Xvfb"), xdotool = FindProgram("xdotool");
    if (xvfb.empty() || xdotool.empty())
        GTEST_SKIP() << "Xvfb or xdotool is not installed (Debian packages xvfb and xdotool)";
    const std::string game = std::string(ORB_BINARY_DIR) + "/orbcast";
    ASSERT_EQ(access(game.c_str(), X_OK), 0) << game << " is not built";
    testing_support::TempDir dir("orbcast-windowed");
    PrivateDisplay screen(xvfb, dir.Path(), "1200x800");
    ASSERT_FALSE(screen.display.empty()) << screen.failure;
    const std::string& display = screen.display;
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string noLeakCheck =
        "ASAN_OPTIONS=" + (sanitizer && *sanitizer ? std::string(sanitizer) + ":" : std::string()) +
        "detect_leaks=0";
    PipeReader log;
    ASSERT_TRUE(log.Open());
    Child orbcast(game,
                  {"--seed", "1", "--frames", "3600", "--log-level", "debug", "--report-frames", "--data-dir",
                   (dir.Path() / "data").string(), "--assets", testing_support::AssetsDir().string()},
                  EnvironmentWith({display, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy",
                                   "ALSOFT_DRIVERS=null", noLeakCheck}),
                  log.WriteEnd(), -1, SIGKILL);
    log.CloseWriteEnd();
    ASSERT_TRUE(orbcast.Started());
    ASSERT_TRUE(log.ReadUntil("state: game MainMenu, interface MainMenu")) << log.All();
    auto person = [&](bool onlyVisible, std::vector<std::string> steps) {
        std::vector<std::string> args{"search"};
        if (onlyVisible) args.push_back("--onlyvisible");
        args.insert(args.end(), {"--name", "^Orbcast$"});
        args.insert(args.end(), steps.begin(), steps.end());
        const int out =
            open((dir.Path() / "xdotool.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        Child run(xdotool, args, EnvironmentWith({display}), out, -1, SIGKILL);
        close(out);
        const int status = run.Wait();
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    ASSERT_TRUE(person(true, {"windowsize", "%1", "1000", "500"})) << FileText(dir.Path() / "xdotool.log");
    ASSERT_TRUE(log.ReadUntil("window: 1000x500 points")) << log.All();
    ASSERT_TRUE(person(true, {"mousemove", "--window", "%1", "500", "250", "click", "1"}));
    ASSERT_TRUE(log.ReadUntil("state: game InGame")) << log.All();

    ASSERT_TRUE(person(true, {"windowunmap", "%1"})) << FileText(dir.Path() / "xdotool.log");
    ASSERT_TRUE(log.ReadUntil("window: hidden, nothing is drawn")) << log.All();
    // Back on the screen: every line the game wrote while it was off is read here.
    ASSERT_TRUE(person(false, {"windowmap", "%1"})) << FileText(dir.Path() / "xdotool.log");
    std::string whileHidden;
    bool shown = false;
    for (std::string line; !shown && log.ReadLine(line);) {
        shown = line.find("window: shown") != std::string::npos;
        if (!shown) whileHidden += line + "\n";
    }
    ASSERT_TRUE(shown) << log.All();
    EXPECT_EQ(whileHidden.find(" cpu_us"), std::string::npos) << "frames ran while hidden:\n" << whileHidden;
    EXPECT_NE(log.All().find("the game went to the background"), std::string::npos) << log.All();
    // Frames run again once it is back, the first of them shows the pause.
    ASSERT_TRUE(log.ReadUntil("interface LevelMenu")) << "the pause opened\n" << log.All();
    EXPECT_EQ(log.All().find("state: game InGame", log.All().find("went to the background")),
              std::string::npos)
        << "the game waits in the pause";
}
