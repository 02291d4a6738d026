// The layers only look down: app → scenes → (gameplay, state, rewards, shell, services) →
// platform → engine. A project include that points up or sideways is a design fault.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// These five folders count as one layer: each may include any of the others.
const std::set<std::string> kGame = {"gameplay", "state", "rewards", "shell", "services"};

// Collects the layers from the bottom up and stops once the given one is in, so "platform" yields
// engine and platform; a name it does not know falls through to the full set.
std::set<std::string> allowed_below(const std::string& layer) {
  std::set<std::string> allowed = {"engine"};
  if (layer == "engine")
    return allowed;
  allowed.insert("platform");
  if (layer == "platform")
    return allowed;
  allowed.insert(kGame.begin(), kGame.end());
  if (kGame.contains(layer))
    return allowed;
  allowed.insert("scenes");
  if (layer == "scenes")
    return allowed;
  allowed.insert("app");
  return allowed;
}

TEST(Layering, EveryProjectIncludePointsToTheSameLayerOrOneBelow) {
  // Captures the first folder of a quoted include; angle-bracket includes and names without a
  // slash do not match.
  const std::regex include(R"re(^\s*#\s*include\s*"([a-z]+)/)re");
  std::vector<std::string> faults;
  int files = 0;
  for (const std::string layer : {"engine", "platform", "gameplay", "state", "rewards", "shell",
                                  "services", "scenes", "app"}) {
    const fs::path folder = fs::path(PO_SOURCE_DIR) / layer;
    if (!fs::is_directory(folder))
      continue;
    const std::set<std::string> allowed = allowed_below(layer);
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp")
        continue;
      ++files;
      std::ifstream in(entry.path());
      int line_number = 0;
      for (std::string line; std::getline(in, line);) {
        ++line_number;
        std::smatch m;
        // A folder outside the known layers is in no allowed set, so including from it is a fault
        // too.
        if (std::regex_search(line, m, include) && !allowed.contains(m[1].str())) {
          faults.push_back(fs::relative(entry.path(), PO_SOURCE_DIR).string() + ":" +
                           std::to_string(line_number) + ": " + line);
        }
      }
    }
  }
  // With a wrong source folder each layer would be skipped and no fault found, so the count keeps
  // an empty scan from passing.
  EXPECT_GT(files, 50);
  EXPECT_TRUE(faults.empty()) << [&] {
    std::string all;
    for (const auto& f : faults) all += f + "\n";
    return all;
  }();
}

}  // namespace
