/*
 * Fills a temporary picture cache with files of chosen ages and contents, prunes it, and checks
 * which survive, what the report counts and what gets logged. The fixture's helpers write real
 * entries through a cache object of their own, then set file times or damage bytes, and each test
 * prunes through a fresh cache over the same folder. Since the folder is all those objects share,
 * a new one stands in for another start or another copy of the game. The last tests go from direct
 * pruning to a background thread, whose result reaches the log only when the game's own thread
 * asks for it.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Assets.h"
#include "engine/RasterCache.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using std::chrono::hours;

// Kept in hours so that multiples convert without loss to the age the helpers take: 31 * kDay is
// 744 hours.
constexpr hours kDay{24};

// A picture cache in a temporary folder, with a folder beside it that a prune must never touch,
// filled entry by entry with chosen file times.
class RasterCachePruneTest : public ::testing::Test {
 protected:
  // The process id and test name keep runs side by side apart, and the folder is cleared first in
  // case an earlier run with the same id left one. dir_ must be set before cache_dir() and
  // outside(), which build on it.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("po_raster_prune_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(cache_dir());
    fs::create_directories(outside());
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path cache_dir() const { return dir_ / "cache"; }
  fs::path outside() const { return dir_ / "outside"; }

  // Each call gives a new object that has loaded nothing yet, so entries used through an earlier
  // one don't count as in use. The callback holds this fixture, so the cache must not outlive the
  // test.
  RasterCache cache() {
    return RasterCache(cache_dir(), [this](std::string_view line) { log_.emplace_back(line); });
  }

  // Stores a side×side picture of one colour as the entry for `hash`, last used `age` ago.
  fs::path entry(std::uint64_t hash, int side, hours age, std::uint8_t red = 200) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, red, 100, 0, 255));
    // Stored through a separate cache with no logger, so that writing the entry neither adds to
    // log_ nor counts as use by the cache under test.
    RasterCache c(cache_dir());
    c.store(hash, side, 0, *s);
    SDL_FreeSurface(s);
    const fs::path path = c.entry_path(hash, side, 0);
    EXPECT_TRUE(fs::exists(path));
    aged(path, age);
    return path;
  }
  static void aged(const fs::path& path, hours age) {
    fs::last_write_time(path, fs::file_time_type::clock::now() - age);
  }
  static void write(const fs::path& path, const std::string& bytes, hours age) {
    // The unnamed stream closes at the end of this statement. The time has to be set after that,
    // as a later flush would replace it with the present.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    aged(path, age);
  }
  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Changes the entry's bytes at `offset` (the header's layout: format at 8, rasteriser at 12,
  // the key's hash at 16), keeping its file time.
  static void poke(const fs::path& path, std::size_t offset, char value) {
    // Taken before the rewrite, which would otherwise make the entry look freshly used. The offset
    // must lie inside the file, as nothing checks it.
    const auto time = fs::last_write_time(path);
    std::string bytes = read(path);
    bytes[offset] = value;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    fs::last_write_time(path, time);
  }
  // Lists one level only, and gives links by their own names without following them.
  std::set<std::string> names_in(const fs::path& folder) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename());
    return names;
  }

  // Rules that remove anything of ours an hour old: what stays then stays for another reason.
  static RasterCache::PruneRules eager() {
    RasterCache::PruneRules rules;
    rules.unused_for = std::chrono::seconds(0);
    rules.other_version_unused_for = std::chrono::seconds(0);
    // Zero is a cap that no entry fits under, not a way to say there is no limit.
    rules.max_bytes = 0;
    rules.leftover_after = std::chrono::seconds(0);
    return rules;
  }

  fs::path dir_;
  // Lines logged by caches made with cache(). Tests that count lines clear it or start from empty.
  std::vector<std::string> log_;
};

TEST_F(RasterCachePruneTest, OldEntriesOtherVersionsDamageAndLeftoversGoTheRestStays) {
  // make puts the file in place and returns its path; stays says whether that path must still
  // exist after the prune.
  struct Case {
    const char* what;
    std::function<fs::path()> make;
    bool stays;
  };
  // Raised before each use, so the first entry gets 0x1001 and no two cases share a file name.
  std::uint64_t next_hash = 0x1000;
  const auto ours = [&](hours age) { return entry(++next_hash, 8, age); };
  // Makes a sound entry, then spoils one byte of its header. Which field the offset hits decides
  // whether the prune sees another version or damage.
  const auto other = [&](std::size_t offset, hours age) {
    const fs::path p = entry(++next_hash, 8, age);
    poke(p, offset, 0x7f);
    return p;
  };
  const auto file = [&](const std::string& name, hours age) {
    write(cache_dir() / name, "some bytes", age);
    return cache_dir() / name;
  };
  // Ages sit on either side of each limit: 29 and 31 days for our own entries, 6 and 8 days for
  // another version's. The damaged ones are an hour old, so age can't be what removes them, while
  // the files that aren't ours are 400 days old, so age alone must not be enough.
  const Case cases[] = {
      {"ours, used an hour ago", [&] { return ours(hours(1)); }, true},
      {"ours, used 29 days ago", [&] { return ours(29 * kDay); }, true},
      {"ours, unused for 31 days", [&] { return ours(31 * kDay); }, false},
      {"ours, with a time in the future", [&] { return ours(-400 * kDay); }, true},
      {"another rasteriser's, used 6 days ago", [&] { return other(12, 6 * kDay); }, true},
      {"another rasteriser's, unused for 8 days", [&] { return other(12, 8 * kDay); }, false},
      {"an older layout, unused for 8 days", [&] { return other(8, 8 * kDay); }, false},
      {"not an entry inside", [&] { return other(0, hours(1)); }, false},
      {"another key's picture under this name", [&] { return other(16, hours(1)); }, false},
      {"cut inside the header", [&] { return file("00000000000000aa-8x0.raster", hours(1)); },
       false},
      {"a write under way", [&] { return file("00000000000000ab-8x0.raster.tmp-7-1", hours(0)); },
       true},
      {"a write cut short", [&] { return file("00000000000000ab-8x0.raster.tmp-7-2", 2 * kDay); },
       false},
      {"a list's write cut short", [&] { return file("first-frame.list.tmp-9-3", 2 * kDay); },
       false},
      {"a removal cut short",
       [&] { return file("00000000000000ac-8x0.raster.prune-9-4", 2 * kDay); }, false},
      {"the first frame's list", [&] { return file("first-frame.list", 400 * kDay); }, true},
      {"a file of the player's", [&] { return file("notes.txt", 400 * kDay); }, true},
      {"an entry's name with more",
       [&] { return file("00000000000000ad-8x0.raster.bak", 400 * kDay); }, true},
      {"an entry's name in capitals",
       [&] { return file("00000000000000AE-8x0.raster", 400 * kDay); }, true},
      {"an entry's name with a leading zero",
       [&] { return file("00000000000000af-08x0.raster", 400 * kDay); }, true},
      {"a temporary name of no write", [&] { return file("notes.txt.tmp-1-1", 400 * kDay); }, true},
  };
  // Every file is made before the one prune, so the cases also show that they don't disturb each
  // other. make must run once per case, since another call would create a second entry under a new
  // hash.
  std::vector<std::pair<const Case*, fs::path>> made;
  for (const Case& c : cases) made.emplace_back(&c, c.make());

  RasterCache c = cache();
  const RasterCache::PruneReport report = c.prune({});
  EXPECT_TRUE(report.ran);
  for (const auto& [made_case, path] : made)
    EXPECT_EQ(fs::exists(path), made_case->stays) << made_case->what;
  EXPECT_EQ(report.unused, 1);
  EXPECT_EQ(report.other_version, 2);
  // The header spoiled at 0, the wrong hash at 16 and the file cut short. The spoiled bytes at 8
  // and 12 count as another version instead.
  EXPECT_EQ(report.damaged, 3);
  EXPECT_EQ(report.leftovers, 3);
  EXPECT_EQ(report.over_cap, 0);
  EXPECT_EQ(report.failed, 0);
  // Used an hour ago, used 29 days ago, dated in the future, and another rasteriser's from 6 days
  // ago.
  EXPECT_EQ(report.kept, 4) << "the entries left, not the other files";
  EXPECT_TRUE(log_.empty()) << "prune() itself does not log";
  // Nothing left behind but what stays, and the lock.
  std::set<std::string> staying = {"prune.lock"};
  for (const auto& [made_case, path] : made) {
    if (made_case->stays)
      staying.insert(path.filename());
  }
  EXPECT_EQ(names_in(cache_dir()), staying);
}

TEST_F(RasterCachePruneTest, OverTheCapTheLeastRecentlyUsedGoButNotWhatThisCopyDrawsWith) {
  // Five entries of 56 + 16·16·4 bytes, used 5, 4, 3, 2 and 1 days ago.
  constexpr std::uint64_t kEntry = 56 + 16 * 16 * 4;
  // Index 0 is the oldest, hash 0x2005 at 5 days, and index 4 the newest, hash 0x2001 at 1 day.
  std::vector<fs::path> by_age;
  for (int days = 5; days >= 1; --days) by_age.push_back(entry(0x2000 + days, 16, days * kDay));
  struct Case {
    const char* what;
    std::uint64_t cap;
    bool oldest_in_use;
    std::vector<int> gone;  // indices into by_age, oldest first
  };
  // An entry is 1080 bytes, so five take 5400 and the middle cap is 3780. Removing one leaves
  // 4320, still too much; removing two leaves 3240, which fits. An entry in use is passed over and
  // the next oldest goes in its place, and with a cap of 0 it stays even though the folder is then
  // over the cap.
  const Case cases[] = {
      {"all fit", 5 * kEntry, false, {}},
      {"room for three", 3 * kEntry + kEntry / 2, false, {0, 1}},
      {"room for three, the oldest drawn with", 3 * kEntry + kEntry / 2, true, {1, 2}},
      {"room for none", 0, false, {0, 1, 2, 3, 4}},
      {"room for none, the oldest drawn with", 0, true, {1, 2, 3, 4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Puts back what the last case removed and resets all five times, with the same hashes and
    // ages as in by_age.
    for (int i = 0; i < 5; ++i) entry(0x2000 + 5 - i, 16, (5 - i) * kDay);
    RasterCache c = cache();
    if (k.oldest_in_use) {
      // Having been loaded through c is what protects the entry; freeing the surface before the
      // prune doesn't end that.
      SDL_Surface* s = c.load(0x2005, 16, 0);
      ASSERT_NE(s, nullptr);
      SDL_FreeSurface(s);
      // Even when its time could not be set (a read-only file, say): this copy read it.
      aged(by_age[0], 5 * kDay);
    }
    RasterCache::PruneRules rules;
    rules.max_bytes = k.cap;
    const RasterCache::PruneReport report = c.prune(rules);
    std::vector<int> gone;
    for (int i = 0; i < 5; ++i) {
      if (!fs::exists(by_age[i]))
        gone.push_back(i);
    }
    EXPECT_EQ(gone, k.gone);
    EXPECT_EQ(report.over_cap, static_cast<int>(k.gone.size()));
    EXPECT_EQ(report.kept, 5 - static_cast<int>(k.gone.size()));
    EXPECT_EQ(report.kept_bytes, report.kept * kEntry);
    EXPECT_EQ(report.removed_bytes, k.gone.size() * kEntry);
  }
}

TEST_F(RasterCachePruneTest, AReadMarksAnEntryUsedWritingItsTimeAtMostOncePerDay) {
  const fs::path old = entry(0x3001, 8, 40 * kDay);
  const fs::path recent = entry(0x3002, 8, hours(3));
  const auto recent_time = fs::last_write_time(recent);
  RasterCache c = cache();
  for (const std::uint64_t hash : {0x3001u, 0x3002u}) {
    SDL_Surface* s = c.load(hash, 8, 0);
    ASSERT_NE(s, nullptr);
    SDL_FreeSurface(s);
  }
  EXPECT_LT(fs::file_time_type::clock::now() - fs::last_write_time(old), hours(1));
  EXPECT_EQ(fs::last_write_time(recent), recent_time) << "a day's precision is enough";
  // So the next start's prune keeps it.
  EXPECT_EQ(cache().prune({}).unused, 0);
  // The pruning cache was new and had read nothing itself, so only the file time written by the
  // earlier load can have kept the entry.
  EXPECT_TRUE(fs::exists(old));
}

TEST_F(RasterCachePruneTest, NothingOutsideTheFolderIsTouchedThroughLinksOrSubfolders) {
  // Outside: a file named as an entry, old, and a folder of them.
  const std::string name = "00000000000000b1-8x0.raster";
  const fs::path target = outside() / name;
  write(target, "outside", 400 * kDay);
  const fs::path real_entry = entry(0x4001, 8, 400 * kDay);
  // A sound entry, unlike the plain text in target, so a prune that followed links would find both
  // something damaged and something unused to remove. The copy gets a new time, hence the ageing
  // after it.
  fs::copy_file(real_entry, outside() / "00000000000000b2-8x0.raster");
  aged(outside() / "00000000000000b2-8x0.raster", 400 * kDay);
  // Inside: links named as entries to both, and to the outside folder; a subfolder named as an
  // entry with an entry in it.
  fs::create_symlink(target, cache_dir() / "00000000000000b3-8x0.raster");
  fs::create_symlink(outside() / "00000000000000b2-8x0.raster",
                     cache_dir() / "00000000000000b2-8x0.raster");
  fs::create_symlink(outside(), cache_dir() / "00000000000000b4-8x0.raster");
  fs::create_directory(cache_dir() / "00000000000000b5-8x0.raster");
  fs::copy_file(real_entry, cache_dir() / "00000000000000b5-8x0.raster" / real_entry.filename());
  const auto outside_before = names_in(outside());
  const std::string b2 = read(outside() / "00000000000000b2-8x0.raster");

  const RasterCache::PruneReport report = cache().prune(eager());
  // The eager rules would also drop this entry for the cap; its count here shows that age is
  // judged first.
  EXPECT_EQ(report.unused, 1) << "the one real entry";
  EXPECT_FALSE(fs::exists(real_entry));
  EXPECT_EQ(names_in(outside()), outside_before);
  EXPECT_EQ(read(target), "outside");
  EXPECT_EQ(read(outside() / "00000000000000b2-8x0.raster"), b2);
  for (const char* link : {"00000000000000b3-8x0.raster", "00000000000000b2-8x0.raster",
                           "00000000000000b4-8x0.raster"})
    EXPECT_TRUE(fs::is_symlink(cache_dir() / link)) << link;
  EXPECT_TRUE(fs::exists(cache_dir() / "00000000000000b5-8x0.raster" / real_entry.filename()));

  // A cache folder that is a link (to another disk, say) is pruned where it leads, and only
  // there.
  const fs::path linked = dir_ / "linked-cache";
  fs::create_symlink(cache_dir(), linked);
  // Written through the real path but pruned through the link, so its removal shows that the link
  // was followed. The links and subfolder from above are still there and must again be left alone.
  const fs::path again = entry(0x4002, 8, 400 * kDay);
  RasterCache through_link(linked);
  EXPECT_EQ(through_link.prune(eager()).unused, 1);
  EXPECT_FALSE(fs::exists(again));
  EXPECT_EQ(names_in(outside()), outside_before);
}

TEST_F(RasterCachePruneTest, AnEntryBeingReadIsReadWholeWhileItIsRemoved) {
  const fs::path path = entry(0x5001, 32, 40 * kDay);
  const std::string whole = read(path);
  // Another copy of the game is half-way through reading it when this one prunes.
  std::ifstream reader(path, std::ios::binary);
  std::string first_half(whole.size() / 2, '\0');
  reader.read(first_half.data(), static_cast<std::streamsize>(first_half.size()));
  // On POSIX a removed file's data lasts until the last open descriptor closes, so the reader can
  // finish. Emptying or overwriting the file in place would show up in the second half.
  EXPECT_EQ(cache().prune({}).unused, 1);
  EXPECT_FALSE(fs::exists(path));
  const std::string rest{std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()};
  EXPECT_EQ(first_half + rest, whole);
  // The next read is a plain miss, not damage.
  RasterCache c = cache();
  EXPECT_EQ(c.load(0x5001, 32, 0), nullptr);
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(RasterCachePruneTest, AnEntryAnotherCopyWritesOrReadsWhileItIsRemovedStays) {
  // meanwhile plays the other copy, acting after the prune has chosen the entry but before it
  // removes it.
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> meanwhile;
    std::uint8_t red_after;  // the colour the entry holds afterwards
  };
  // The new picture's red is 42 against the default 200, so the colour tells whether the rewritten
  // entry survived or the old one came back.
  const Case cases[] = {
      {"written anew", [&](const fs::path&) { entry(0x6001, 8, hours(0), 42); }, 42},
      {"read, which sets its time",
       [&](const fs::path& p) { fs::last_write_time(p, fs::file_time_type::clock::now()); }, 200},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const fs::path path = entry(0x6001, 8, 40 * kDay);
    RasterCache::PruneRules rules;
    int calls = 0;
    // The entry is 40 days old when chosen, so the hook runs once. The prune must then notice the
    // change made inside it, count nothing as unused and keep the entry.
    rules.before_removing = [&](const std::string& name) {
      ++calls;
      EXPECT_EQ(name, path.filename());
      k.meanwhile(path);
    };
    RasterCache c = cache();
    const RasterCache::PruneReport report = c.prune(rules);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(report.unused, 0);
    EXPECT_EQ(report.kept, 1);
    SDL_Surface* s = c.load(0x6001, 8, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(static_cast<const std::uint8_t*>(s->pixels)[0], k.red_after);
    SDL_FreeSurface(s);
    // No temporary name from a removal that was called off may remain either.
    EXPECT_EQ(names_in(cache_dir()), (std::set<std::string>{path.filename(), "prune.lock"}));
    fs::remove(path);
  }
}

TEST_F(RasterCachePruneTest, OnlyOneCopyOfTheGamePrunesAtATime) {
  const fs::path old = entry(0x7001, 8, 40 * kDay);
  RasterCache c = cache();
  ASSERT_TRUE(c.prune({}).ran);  // makes the lock file
  const fs::path older = entry(0x7002, 8, 40 * kDay);
  // Another copy holds the lock.
  const int held = ::open((cache_dir() / "prune.lock").c_str(), O_RDWR);
  ASSERT_GE(held, 0);
  // A flock belongs to the open file, not the process, so this descriptor shuts out the prune's
  // own just as another process would. LOCK_NB makes a lock already held fail the test instead of
  // hanging it.
  ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
  const RasterCache::PruneReport skipped = c.prune({});
  EXPECT_FALSE(skipped.ran);
  EXPECT_TRUE(fs::exists(older));
  ::close(held);
  // Closing the descriptor released the lock, so the same cache can prune again; being turned away
  // once has no lasting effect.
  EXPECT_EQ(c.prune({}).unused, 1);
  EXPECT_FALSE(fs::exists(older));
  EXPECT_FALSE(fs::exists(old));
}

TEST_F(RasterCachePruneTest, APruneAskedForRunsOnAThreadAndSaysWhatItRemovedInOneLine) {
  entry(0x8001, 8, 40 * kDay);
  entry(0x8002, 8, 40 * kDay);
  // At 10 days it is past the limit for another version but well short of 30 days, so it can only
  // be counted under the former.
  const fs::path other = entry(0x8003, 8, 10 * kDay);
  poke(other, 12, 0x7f);
  entry(0x8004, 8, hours(1));

  // Not asked for: nothing happens.
  RasterCache quiet = cache();
  quiet.start_pruning();
  quiet.report_pruning(true);
  // Just the four entries: without prune_when_quiet() not even the lock file is made.
  EXPECT_EQ(names_in(cache_dir()).size(), 4u);
  EXPECT_TRUE(log_.empty());

  RasterCache c = cache();
  c.prune_when_quiet();
  c.start_pruning();
  c.start_pruning();  // once is all
  // Passing true waits for the thread to finish, which the check of log_ right after depends on.
  c.report_pruning(true);
  ASSERT_EQ(log_.size(), 1u);
  // Each 8×8 entry is 56 + 8·8·4 = 312 bytes. Three make 936 and the one kept is 312, yet both
  // read 1 KB, so sizes are not rounded to the nearest.
  EXPECT_EQ(log_[0], "Assets: pruned the picture cache " + cache_dir().string() +
                         ": removed 3 files (1 KB: 2 unused for 30 days, 1 made by another "
                         "version), kept 1 (1 KB)");
  c.report_pruning(true);
  EXPECT_EQ(log_.size(), 1u);

  // A prune that removes nothing says nothing.
  log_.clear();
  RasterCache again = cache();
  again.prune_when_quiet();
  again.start_pruning();
  again.report_pruning(true);
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(RasterCachePruneTest, TheGamesPruneBeginsSomeFramesInAndIsLoggedOnTheGamesThread) {
  const fs::path old = entry(0x9001, 8, 40 * kDay);
  const auto game_thread = std::this_thread::get_id();
  // Fulfilled from the hook on the pruning thread. A promise can be set only once, so the folder
  // must hold just one entry to remove. It is declared before assets so that it outlives the cache
  // that holds the hook.
  std::promise<std::thread::id> began;
  RasterCache::PruneRules rules;
  rules.before_removing = [&](const std::string&) { began.set_value(std::this_thread::get_id()); };
  RasterCache c = cache();
  c.prune_when_quiet(rules);
  Assets assets(nullptr, dir_.string(), [&](std::string_view line) {
    EXPECT_EQ(std::this_thread::get_id(), game_thread);
    log_.emplace_back(line);
  });
  assets.use_raster_cache(std::move(c));
  std::future<std::thread::id> pruning = began.get_future();
  // The prune must start after frame 120 and by frame 180. The zero wait only looks at whether the
  // hook has run yet, without giving it time.
  for (int frame = 0; frame < 120; ++frame) assets.begin_frame();
  EXPECT_EQ(pruning.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
      << "not while the game starts";
  EXPECT_TRUE(fs::exists(old));
  for (int frame = 0; frame < 60; ++frame) assets.begin_frame();
  // The long wait allows for a slow machine; it ends as soon as the hook runs.
  ASSERT_EQ(pruning.wait_for(std::chrono::seconds(60)), std::future_status::ready);
  EXPECT_NE(pruning.get(), game_thread);
  // Its line comes with a later frame, once the thread is done.
  for (int frame = 0; frame < 60000 && log_.empty(); ++frame) {
    // Real time has to pass for the thread to finish, so each frame sleeps a little. The loop
    // gives up after 60000 frames, at least a minute, and the size check below then fails.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    assets.begin_frame();
  }
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("1 unused for 30 days"), std::string::npos) << log_[0];
  EXPECT_FALSE(fs::exists(old));
}

}  // namespace
}  // namespace engine
