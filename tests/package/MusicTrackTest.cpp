// The music tracks as the build made them: rendered by tools/music_synth.cpp and encoded to Ogg
// Vorbis in the build's assets. Each is decoded here the way the mixer will stream it and held
// to what a player hears: small enough to ship, no clipping, a sensible level, and a loop that
// comes round without a click or a jump in level.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/AudioMusicStream.h"

namespace {

namespace fs = std::filesystem;

const fs::path kMusic = fs::path(PO_TEST_BINARY_DIR) / "assets" / "music";

struct Decoded {
  int rate = 0;
  int channels = 0;
  std::int64_t loop_start = -1;  // the LOOPSTART comment; -1 without one
  std::vector<float> left, right;
};

Decoded decode(const fs::path& file) {
  Decoded d;
  OggVorbis_File vf;
  if (ov_fopen(file.c_str(), &vf) != 0) {
    ADD_FAILURE() << file << " does not open as Ogg Vorbis";
    return d;
  }
  const vorbis_info* info = ov_info(&vf, -1);
  d.rate = static_cast<int>(info->rate);
  d.channels = info->channels;
  if (const char* start = vorbis_comment_query(ov_comment(&vf, -1), "LOOPSTART", 0))
    d.loop_start = std::stoll(start);
  for (;;) {
    float** pcm = nullptr;
    int section = 0;
    const long n = ov_read_float(&vf, &pcm, 4096, &section);
    if (n <= 0)
      break;
    d.left.insert(d.left.end(), pcm[0], pcm[0] + n);
    d.right.insert(d.right.end(), pcm[d.channels > 1 ? 1 : 0], pcm[d.channels > 1 ? 1 : 0] + n);
  }
  ov_clear(&vf);
  return d;
}

double rms_db(const std::vector<float>& v, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(v[i]) * v[i];
  return 10 * std::log10(std::max(sum / static_cast<double>(to - from), 1e-18));
}

struct TrackCase {
  const char* file;
  double min_seconds, max_seconds;  // the whole file
  double loop_start_seconds;        // where the loop comes round to
  friend void PrintTo(const TrackCase& c, std::ostream* out) { *out << c.file; }
};

class MusicTrack : public ::testing::TestWithParam<TrackCase> {};

TEST_P(MusicTrack, IsSmallUnclippedAtASensibleLevelAndLoopsSeamlessly) {
  const TrackCase& c = GetParam();
  const fs::path file = kMusic / c.file;
  ASSERT_TRUE(fs::is_regular_file(file)) << file << " was not built";
  EXPECT_LE(fs::file_size(file), 1'000'000u) << file;

  const Decoded d = decode(file);
  ASSERT_EQ(d.rate, 44100);
  ASSERT_EQ(d.channels, 2);
  const std::size_t n = d.left.size();
  const double seconds = static_cast<double>(n) / d.rate;
  EXPECT_GE(seconds, c.min_seconds);
  EXPECT_LE(seconds, c.max_seconds);
  ASSERT_EQ(d.loop_start, std::llround(c.loop_start_seconds * d.rate));
  const auto start = static_cast<std::size_t>(d.loop_start);

  for (const auto* channel : {&d.left, &d.right}) {
    const std::vector<float>& v = *channel;
    float peak = 0;
    std::vector<float> steps;
    steps.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
      peak = std::max(peak, std::abs(v[i]));
      if (i > 0)
        steps.push_back(std::abs(v[i] - v[i - 1]));
    }
    EXPECT_LT(peak, 0.9f) << "closer than 1 dB to clipping";
    const double level = rms_db(v, 0, n);
    EXPECT_GT(level, -28) << "too quiet to hear over the effects";
    EXPECT_LT(level, -12) << "loud enough to bury the effects";

    // The seam: from the last sample the loop comes round to its start. That step must be no
    // bigger than the music's own steps mostly are (a click is a step far beyond them), and the
    // half second either side must sound at the same level.
    std::nth_element(steps.begin(), steps.begin() + steps.size() * 99 / 100, steps.end());
    const float usual_step = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::abs(v[start] - v[n - 1]), usual_step) << "a click at the loop seam";
    const std::size_t half = static_cast<std::size_t>(d.rate) / 2;
    EXPECT_NEAR(rms_db(v, n - half, n), rms_db(v, start, start + half), 3)
        << "the level jumps at the loop seam";
  }
}

INSTANTIATE_TEST_SUITE_P(Built, MusicTrack,
                         ::testing::Values(
                             // The menu waltz: 24 bars of 3/4 at 108, looping whole.
                             TrackCase{"menu.ogg", 30, 45, 0},
                             // The run's theme: a bar of intro heard once, then 24 bars at 160.
                             TrackCase{"play.ogg", 30, 45, 1.5}),
                         [](const auto& param_info) {
                           return std::string(fs::path(param_info.param.file).stem());
                         });

TEST(MusicTrack, TheStreamFindsThePlayThemesLoopPointAfterItsIntro) {
  engine::AudioMusicStream stream;
  std::string error, warning;
  ASSERT_TRUE(stream.open((kMusic / "play.ogg").string(), true, error, warning)) << error;
  EXPECT_EQ(warning, "");
  ASSERT_EQ(stream.rate(), 44100);
  EXPECT_EQ(stream.loop_start(), 66150) << "1.5 s";
  EXPECT_EQ(stream.loop_end(), stream.length());
  EXPECT_NEAR(static_cast<double>(stream.length()) / stream.rate(), 37.5, 1e-3);
}

}  // namespace
