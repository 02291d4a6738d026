#pragma once

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "platform/RunHistory.h"

namespace po {

// The history as a spreadsheet reads it: CSV after RFC 4180 (CRLF line ends, a field with a
// comma, a quote or a line break quoted, its quotes doubled), a header row, then one row per run,
// oldest first, with its UTC date in ISO form.
std::string history_csv(const std::vector<RunRecord>& runs);

// --export-history FILE: writes the data folder's history to FILE and returns the exit status:
// 0 when it is written whole, 1 when it cannot be, 2 when FILE is one of the game's own files.
// A data folder without a history gives the header row alone and creates nothing.
int export_history(const CommandLine& command_line);

}  // namespace po
