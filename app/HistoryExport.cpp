/*
 * Turns the stored run history into CSV text and writes it to the file named on the command line.
 * export_history first refuses an output that is one of the game's own files, then takes the runs
 * from a RunHistory that is closed again before writing starts, and has history_csv build the
 * whole text in memory.
 */
#include "app/HistoryExport.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string_view>
#include <system_error>

#include "app/DataFolder.h"

namespace po {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeader = "ended_utc,seconds,wave,hazard,coins,head,continued";

void say(const std::string& line) {
  std::fprintf(stderr, "pumpkin-orbit: %s\n", line.c_str());
}

// What opening the history has to say goes to stderr: an export has no game log to write.
class StderrLog final : public DebugLog {
 public:
  void write(std::string_view line) override { say(std::string(line)); }
};

void append_field(std::string& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  // The field `a"b` comes out as `"a""b"`.
  out += '"';
  for (const char c : field) {
    if (c == '"')
      out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string history_csv(const std::vector<RunRecord>& runs) {
  std::string out(kHeader);
  out += "\r\n";
  for (const RunRecord& run : runs) {
    append_field(out, run.ended);
    out += ',' + std::to_string(run.seconds) + ',' + std::to_string(run.wave) + ',';
    append_field(out, run.hazard);
    out += ',' + std::to_string(run.coins) + ',' + std::to_string(run.head) + ',';
    out += run.continued ? "yes" : "no";
    out += "\r\n";
  }
  return out;
}

int export_history(const CommandLine& command_line) {
  // Dereferenced without a check: the caller must have set `export_history`.
  const fs::path& output = *command_line.export_history;
  // run_game refused the game's own files already; a caller of its own is refused the same.
  if (const std::optional<std::string> refusal = refuse_own_file_outputs(command_line)) {
    say(*refusal);
    return kUsageExitCode;
  }
  std::vector<RunRecord> runs;
  const fs::path file = command_line.data_dir / std::string(kHistoryFile);
  std::error_code ec;
  if (fs::exists(file, ec)) {
    StderrLog log;
    const RunHistory history(file, log, [] { return std::chrono::system_clock::now(); });
    runs = history.runs();
  }
  const std::string csv = history_csv(runs);
  std::ofstream out(output, std::ios::binary | std::ios::trunc);
  out << csv;
  // Closing flushes what the stream still buffers, so a disk that fills up at the very end shows
  // in the state tested next.
  out.close();
  if (!out) {
    say("cannot write the history to " + output.string());
    return 1;
  }
  return 0;
}

}  // namespace po
