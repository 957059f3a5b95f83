#pragma once
namespace engine {
// Installs SIGINT, SIGTERM and SIGHUP handlers that ask the main loop to stop cleanly.
void InstallStopSignals();
bool StopRequested();
void RequestStop();
void ClearStopRequest();
}  // namespace engine
