#pragma once
// Runs a session without a window: a fixed frame time, as fast as the machine allows when a
// number of game seconds is given, otherwise in real time until stopped.

#include "app/options.h"
#include "app/session.h"

namespace app {

/// Runs until the game seconds are over (or SIGINT / SIGTERM), then ends the run as every
/// runner does (FrameLoop::finish). Returns the process exit status.
int runHeadless(Session& session, const Options& options);

}  // namespace app
