#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/RasterCache.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A pumpkin-ish picture with curves and soft edges, so that a cached copy that differs in any
// pixel from a fresh rasterisation shows.
constexpr const char* kArtwork =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='30'>"
    "<ellipse cx='20' cy='17' rx='18' ry='12' fill='#ff8c1a' fill-opacity='0.9'/>"
    "<path d='M18 6 Q20 0 24 2' stroke='#2e7d32' stroke-width='2' fill='none'/>"
    "<circle cx='13' cy='15' r='3' fill='#201000'/></svg>";

// Sprites drawn through a software renderer into a plain surface, with the picture cache in a
// temporary folder.
class RasterCacheTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("po_raster_cache_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "assets" / "sprites");
    std::ofstream(dir_ / "assets" / "sprites" / "pumpkin.svg") << kArtwork;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
  }

  void TearDown() override {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    fs::remove_all(dir_);
  }

  fs::path cache_dir() const { return dir_ / "cache"; }

  // The pixels of the sprite as a new Assets draws it at 50 px wide, with or without a cache.
  std::vector<std::uint8_t> draw(const std::optional<fs::path>& cache) {
    Assets assets(renderer_, (dir_ / "assets").string(),
                  [this](std::string_view line) { log_.emplace_back(line); });
    if (cache)
      assets.use_raster_cache(*cache);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const Assets::Texture t = assets.sprite("sprites/pumpkin.svg", 50, 37.5f);
    EXPECT_FALSE(t.placeholder);
    const SDL_Rect dst{0, 0, t.width, t.height};
    SDL_RenderCopy(renderer_, t.texture, nullptr, &dst);
    SDL_RenderFlush(renderer_);
    const auto* p = static_cast<const std::uint8_t*>(surface_->pixels);
    return {p, p + static_cast<std::ptrdiff_t>(surface_->pitch) * surface_->h};
  }

  // A start of the game in short: its first frame draws the sprite at `width` pixels (and, with
  // `also`, at that width too), then a second frame begins, ending the first. The cache may have
  // been reading ahead already.
  std::vector<std::uint8_t> first_frame(RasterCache cache, float width,
                                        std::optional<float> also = std::nullopt) {
    Assets assets(renderer_, (dir_ / "assets").string(),
                  [this](std::string_view line) { log_.emplace_back(line); });
    assets.use_raster_cache(std::move(cache));
    assets.begin_frame();
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const Assets::Texture t = assets.sprite("sprites/pumpkin.svg", width, width * 0.75f);
    EXPECT_FALSE(t.placeholder);
    const SDL_Rect dst{0, 0, t.width, t.height};
    SDL_RenderCopy(renderer_, t.texture, nullptr, &dst);
    if (also)
      assets.sprite("sprites/pumpkin.svg", *also, *also * 0.75f);
    SDL_RenderFlush(renderer_);
    assets.begin_frame();
    const auto* p = static_cast<const std::uint8_t*>(surface_->pixels);
    return {p, p + static_cast<std::ptrdiff_t>(surface_->pitch) * surface_->h};
  }
  RasterCache cache() {
    return RasterCache(cache_dir(), [this](std::string_view line) { log_.emplace_back(line); });
  }
  fs::path entry_of(int width) const {
    for (const auto& e : fs::directory_iterator(cache_dir())) {
      if (e.path().filename().string().find("-" + std::to_string(width) + "x0") !=
          std::string::npos)
        return e.path();
    }
    return {};
  }

  // The one entry the cache holds after drawing the sprite once.
  fs::path only_entry() const {
    std::vector<fs::path> entries;
    for (const auto& e : fs::directory_iterator(cache_dir())) entries.push_back(e.path());
    EXPECT_EQ(entries.size(), 1u);
    return entries.empty() ? fs::path() : entries.front();
  }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  }

  fs::path dir_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<std::string> log_;
};

TEST_F(RasterCacheTest, AWarmCacheGivesTheSamePixelsAsRasterisingAndStaysQuiet) {
  const auto fresh = draw(std::nullopt);
  const auto filling = draw(cache_dir());
  const fs::path entry = only_entry();
  const auto written = fs::last_write_time(entry);
  const auto from_cache = draw(cache_dir());
  EXPECT_EQ(filling, fresh);
  EXPECT_EQ(from_cache, fresh);
  // Read, not rewritten; and neither a miss nor a hit is worth a log line.
  EXPECT_EQ(fs::last_write_time(entry), written);
  EXPECT_TRUE(log_.empty()) << log_.front();
  // Every write went through a temporary file that was renamed into place.
  for (const auto& e : fs::directory_iterator(cache_dir()))
    EXPECT_EQ(e.path().extension(), ".raster") << e.path();
}

TEST_F(RasterCacheTest, TheDrawnPictureComesFromTheCacheWhenItHoldsOne) {
  // An entry filed under the artwork's key but holding plain blue: drawing shows blue, which
  // only a read from the cache can give.
  const fs::path asset = dir_ / "assets" / "sprites" / "pumpkin.svg";
  draw(cache_dir());
  const fs::path entry = only_entry();
  const std::string name = entry.stem().string();  // HASH-WIDTHx0
  const std::uint64_t hash = RasterCache::hash(read(asset));
  ASSERT_EQ(name.substr(0, 16), [&] {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return std::string(buf);
  }());
  const int width = std::stoi(name.substr(17));
  // The rasterised height, from the entry's header, so the stand-in has the artwork's shape.
  std::int32_t height = 0;
  std::memcpy(&height, read(entry).data() + 36, sizeof height);
  SDL_Surface* blue = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(blue, nullptr, SDL_MapRGBA(blue->format, 0, 0, 255, 255));
  RasterCache cache(cache_dir());
  cache.store(hash, width, 0, *blue);
  SDL_FreeSurface(blue);

  const auto pixels = draw(cache_dir());
  EXPECT_EQ(pixels[0], 0);
  EXPECT_EQ(pixels[1], 0);
  EXPECT_EQ(pixels[2], 255);
}

TEST_F(RasterCacheTest, TheNextStartReadsTheFirstFramesPicturesAheadOfTheFirstFrame) {
  const auto fresh = draw(std::nullopt);
  EXPECT_EQ(first_frame(cache(), 50), fresh);
  const fs::path entry = entry_of(50);
  ASSERT_FALSE(entry.empty());
  const std::string whole = read(entry);
  ASSERT_TRUE(fs::exists(cache().first_frame_list()));

  // Read ahead, then the entry is spoilt on disk: what is drawn is what was read ahead, and no
  // damage is found.
  RasterCache ahead = cache();
  ahead.prefetch_first_frame();
  EXPECT_EQ(ahead.load(1, 1, 1), nullptr);  // waits for the reading ahead to end
  write(entry, "spoilt");
  log_.clear();
  EXPECT_EQ(first_frame(std::move(ahead), 50), fresh);
  EXPECT_TRUE(log_.empty()) << log_.front();

  // Without reading ahead the spoilt entry is found, said, and rebuilt; so is a listed entry
  // spoilt before the reading ahead, which leaves it for the first frame to find.
  for (const bool read_ahead : {false, true}) {
    SCOPED_TRACE(read_ahead);
    write(entry, "spoilt");
    RasterCache c = cache();
    if (read_ahead)
      c.prefetch_first_frame();
    log_.clear();
    EXPECT_EQ(first_frame(std::move(c), 50), fresh);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("damaged"), std::string::npos) << log_[0];
    EXPECT_EQ(read(entry), whole);
  }
}

TEST_F(RasterCacheTest, TheFirstFramesListChangesOnlyWithWhatTheFirstFrameDraws) {
  first_frame(cache(), 50);
  const fs::path list = cache().first_frame_list();
  const std::string one = read(list);
  const auto written = fs::last_write_time(list);
  RasterCache same = cache();
  same.prefetch_first_frame();
  first_frame(std::move(same), 50);
  EXPECT_EQ(fs::last_write_time(list), written) << "an unchanged first frame leaves it alone";
  EXPECT_EQ(read(list), one);

  RasterCache more = cache();
  more.prefetch_first_frame();
  first_frame(std::move(more), 50, 30.0f);
  const std::string two = read(list);
  EXPECT_EQ(two.substr(0, one.size()), one);
  EXPECT_EQ(std::count(two.begin(), two.end(), '\n'), 2) << two;

  // A list that is no list is read as far as it makes sense, and the start goes on.
  const auto fresh = draw(std::nullopt);
  for (const char* junk : {"", "zz 1 2\n", "0123456789abcdef 50\n", "\xff\xfe\n\n 7 7 7"}) {
    write(list, junk);
    RasterCache c = cache();
    c.prefetch_first_frame();
    log_.clear();
    EXPECT_EQ(first_frame(std::move(c), 50), fresh) << junk;
    EXPECT_TRUE(log_.empty()) << log_.front();
  }
  // Nothing but entries and the list is left behind.
  for (const auto& e : fs::directory_iterator(cache_dir())) {
    EXPECT_TRUE(e.path().extension() == ".raster" || e.path() == list) << e.path();
  }
}

TEST_F(RasterCacheTest, PicturesRasterisedAheadOnThreadsAreTheSameAndAreCached) {
  std::ofstream(dir_ / "assets" / "sprites" / "leaf.svg")
      << "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
      << "<path d='M2 18 Q2 2 18 2 Q18 18 2 18Z' fill='#3a9d23' fill-opacity='0.8'/></svg>";
  std::ofstream(dir_ / "assets" / "sprites" / "flat.png") << "not looked at ahead";
  // Drawn one after the other, with or without being announced first; the frame also announces
  // sizes it never draws, a missing file and a picture that is no SVG.
  struct Draw {
    const char* path;
    float width;
  };
  const Draw draws[] = {{"sprites/pumpkin.svg", 50}, {"sprites/leaf.svg", 33}};
  auto frame = [&](std::optional<fs::path> cache, bool ahead) {
    Assets assets(renderer_, (dir_ / "assets").string(),
                  [this](std::string_view line) { log_.emplace_back(line); });
    if (cache)
      assets.use_raster_cache(*cache);
    assets.begin_frame();
    if (ahead) {
      const Assets::Wanted wanted[] = {
          {"sprites/pumpkin.svg", 50, 37.5f}, {"sprites/leaf.svg", 33, 33},
          {"sprites/pumpkin.svg", 50, 37.5f}, {"sprites/leaf.svg", 21, 21},
          {"sprites/gone.svg", 10, 10},       {"sprites/flat.png", 10, 10}};
      assets.rasterise_ahead(wanted);
    }
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    int x = 0;
    for (const Draw& d : draws) {
      const Assets::Texture t = assets.sprite(d.path, d.width, d.width * 0.75f);
      EXPECT_FALSE(t.placeholder) << d.path;
      const SDL_Rect dst{x, 0, t.width, t.height};
      SDL_RenderCopy(renderer_, t.texture, nullptr, &dst);
      x += t.width;
    }
    SDL_RenderFlush(renderer_);
    assets.begin_frame();
    const auto* p = static_cast<const std::uint8_t*>(surface_->pixels);
    return std::vector<std::uint8_t>(p, p + static_cast<std::ptrdiff_t>(surface_->pitch) * 64);
  };
  const auto plain = frame(std::nullopt, false);
  EXPECT_EQ(frame(std::nullopt, true), plain);
  EXPECT_EQ(frame(cache_dir(), true), plain);
  std::vector<std::string> entries;
  for (const auto& e : fs::directory_iterator(cache_dir())) {
    if (e.path().extension() == ".raster")
      entries.push_back(e.path().filename().string());
  }
  EXPECT_EQ(entries.size(), 2u) << "what was drawn is kept, what was only announced is not";
  log_.clear();
  EXPECT_EQ(frame(cache_dir(), true), plain) << "and read back the next time";
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(RasterCacheTest, ADamagedOrStaleEntryIsIgnoredSaidAndRebuilt) {
  const auto fresh = draw(std::nullopt);
  struct Case {
    const char* what;
    const char* said;
    void (*spoil)(std::string& bytes);
  };
  const Case cases[] = {
      {"empty", "damaged", [](std::string& b) { b.clear(); }},
      {"cut in the header", "damaged", [](std::string& b) { b.resize(20); }},
      {"cut in the pixels", "damaged", [](std::string& b) { b.resize(b.size() - 5); }},
      {"a pixel changed", "damaged", [](std::string& b) { b[b.size() - 7] ^= 0x40; }},
      {"bytes after the pixels", "damaged", [](std::string& b) { b += "x"; }},
      {"not an entry at all", "damaged", [](std::string& b) { b.replace(0, 8, "GIF89a.."); }},
      {"an older layout", "stale", [](std::string& b) { b[8] = 0x7f; }},
      {"another rasteriser", "stale", [](std::string& b) { b[12] ^= 0x01; }},
      {"other artwork's", "stale", [](std::string& b) { b[16] ^= 0x01; }},
      {"a size claimed absurd", "damaged", [](std::string& b) { b[39] = 0x7f; }},
  };
  draw(cache_dir());
  const fs::path entry = only_entry();
  const std::string whole = read(entry);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string spoilt = whole;
    c.spoil(spoilt);
    write(entry, spoilt);
    log_.clear();
    EXPECT_EQ(draw(cache_dir()), fresh);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find(c.said), std::string::npos) << log_[0];
    EXPECT_EQ(read(entry), whole) << "the entry was not rebuilt";
  }
}

TEST_F(RasterCacheTest, ACacheFolderThatCannotBeMadeCostsOneLineAndNothingElse) {
  const auto fresh = draw(std::nullopt);
  // A file where the folder should be: no folder can be made there, even by root.
  write(dir_ / "in-the-way", "a file");
  log_.clear();
  Assets assets(renderer_, (dir_ / "assets").string(),
                [this](std::string_view line) { log_.emplace_back(line); });
  assets.use_raster_cache(dir_ / "in-the-way" / "pumpkin-orbit");
  for (const float width : {50.0f, 30.0f, 20.0f}) {
    const Assets::Texture t = assets.sprite("sprites/pumpkin.svg", width, width * 0.75f);
    EXPECT_FALSE(t.placeholder) << width;
  }
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("in-the-way"), std::string::npos) << log_[0];
  log_.clear();
  EXPECT_EQ(draw(dir_ / "in-the-way" / "pumpkin-orbit"), fresh);
}

TEST_F(RasterCacheTest, TheFolderFollowsXdgCacheHomeThenHome) {
  const char* saved_xdg = std::getenv("XDG_CACHE_HOME");
  const char* saved_home = std::getenv("HOME");
  const std::string xdg_before = saved_xdg ? saved_xdg : "";
  const std::string home_before = saved_home ? saved_home : "";
  struct Case {
    const char* xdg;  // null: unset
    const char* home;
    const char* folder;
  };
  for (const Case c : {Case{"/x/cache", "/home/p", "/x/cache/pumpkin-orbit"},
                       Case{nullptr, "/home/p", "/home/p/.cache/pumpkin-orbit"},
                       Case{"", "/home/p", "/home/p/.cache/pumpkin-orbit"},
                       Case{"relative", "/home/p", "/home/p/.cache/pumpkin-orbit"},
                       Case{nullptr, nullptr, ""}, Case{nullptr, "not/absolute", ""}}) {
    c.xdg ? setenv("XDG_CACHE_HOME", c.xdg, 1) : unsetenv("XDG_CACHE_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    EXPECT_EQ(RasterCache::default_folder(), fs::path(c.folder))
        << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
  saved_xdg ? setenv("XDG_CACHE_HOME", xdg_before.c_str(), 1) : unsetenv("XDG_CACHE_HOME");
  saved_home ? setenv("HOME", home_before.c_str(), 1) : unsetenv("HOME");
}

}  // namespace
}  // namespace engine
