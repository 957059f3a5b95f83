#include "engine/platform/Signals.h"

#include <csignal>

namespace engine {

namespace {
volatile std::sig_atomic_t g_stop = 0;
extern "C" void OnStopSignal(int) {
    g_stop = 1;
}
}  // namespace

void InstallStopSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnStopSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);  // the terminal went away: save and stop like SIGTERM
}

bool StopRequested() {
    return g_stop != 0;
}
void RequestStop() {
    g_stop = 1;
}
void ClearStopRequest() {
    g_stop = 0;
}

}  // namespace engine
