/*
 * Checks the CSV text of the run history by reading it back with a small strict parser and
 * comparing the fields with the records. The parser is written here separately from the exporter,
 * so a quoting mistake in the export shows up as a failure or as a changed field.
 */
#include "app/HistoryExport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace po {
namespace {

using ::testing::ElementsAre;
using Row = std::vector<std::string>;

// Reads CSV as RFC 4180 writes it, strictly: CRLF after every row, quotes only around a whole
// field, a quote inside doubled. Anything else fails the test.
std::vector<Row> parse_csv(const std::string& text) {
  std::vector<Row> rows;
  Row row;
  std::string field;
  std::size_t i = 0;
  // One pass reads one field. A comma keeps the row open, and a line end stores it.
  while (i < text.size()) {
    if (text[i] == '"') {
      for (++i;; ++i) {
        if (i >= text.size()) {
          ADD_FAILURE() << "an unclosed quote";
          return rows;
        }
        if (text[i] == '"') {
          // A doubled quote stands for one and the field goes on; a single one closes it. The
          // hazard consisting of one quote is written as four: the first opens, the middle two
          // give the character, the last closes.
          if (i + 1 < text.size() && text[i + 1] == '"') {
            field += '"';
            ++i;
            continue;
          }
          ++i;
          break;
        }
        field += text[i];
      }
    } else {
      while (i < text.size() && text[i] != ',' && text[i] != '\r' && text[i] != '\n') {
        EXPECT_NE(text[i], '"') << "a quote inside an unquoted field";
        field += text[i++];
      }
    }
    row.push_back(std::move(field));
    field.clear();
    if (i < text.size() && text[i] == ',') {
      ++i;
      continue;
    }
    EXPECT_EQ(text.compare(i, 2, "\r\n"), 0) << "a row that does not end in CRLF at " << i;
    // Moves on even after a failed check, so malformed text cannot hold the loop in place.
    i += 2;
    rows.push_back(std::move(row));
    row.clear();
  }
  return rows;
}

TEST(HistoryCsv, AHistoryWithoutRunsIsItsHeaderRow) {
  EXPECT_EQ(history_csv({}), "ended_utc,seconds,wave,hazard,coins,head,continued\r\n");
}

TEST(HistoryCsv, EveryRunRoundTripsWhateverItsHazardIsCalled) {
  // The game names its hazards plainly; a history file may hold anything.
  const std::vector<RunRecord> runs = {
      {"2026-10-31T20:01:05Z", 6, 1, "Tombstone", 12, 0, false},
      {"2026-10-31T20:09:40Z", 214, 10, "", 187, 26, true},
      {"2026-11-01T00:00:00Z", 41, 3, "Broom, \"the big one\"", 0, 9, false},
      {"2026-11-01T00:00:01Z", 2, 1, "two\r\nlines\nand\rmore", 5, 1, true},
      {"2026-11-01T00:00:02Z", 2147483647, 9, "\"", 2147483647, 18, false},
  };
  const std::vector<Row> rows = parse_csv(history_csv(runs));
  // Must stop the test on a mismatch, since rows[i + 1] is indexed below.
  ASSERT_EQ(rows.size(), runs.size() + 1);
  EXPECT_THAT(rows[0],
              ElementsAre("ended_utc", "seconds", "wave", "hazard", "coins", "head", "continued"));
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const RunRecord& run = runs[i];
    EXPECT_THAT(rows[i + 1],
                ElementsAre(run.ended, std::to_string(run.seconds), std::to_string(run.wave),
                            run.hazard, std::to_string(run.coins), std::to_string(run.head),
                            run.continued ? "yes" : "no"))
        << "run " << i;
  }
}

}  // namespace
}  // namespace po
