#pragma once

#include "app/CommandLine.h"

namespace po {

// Runs the game as the command line asks (window or headless) until the player quits, the
// frames run out or the script says quit. Returns the process exit code: 0 on a normal end,
// 1 when the game cannot start (no display, no data folder), kUsageExitCode for a bad script.
int run_game(const CommandLine& command_line);

}  // namespace po
