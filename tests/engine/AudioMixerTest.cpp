// The game's own mixer, its music ring and the decoder that feeds it, driven by hand: the tests
// call the decoder's round and the device's mix themselves, so every sample is known.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/AudioFormat.h"
#include "engine/AudioMixer.h"
#include "engine/AudioMusicFeed.h"
#include "engine/AudioMusicStream.h"
#include "tests/engine/AudioFixtures.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioClip;
using engine::AudioMixer;
using engine::AudioMusicFeed;
using engine::AudioMusicStream;

// Scales by 32768, so a fraction such as 0.25 becomes exactly 8192 and the tests can compare mixed
// floats closely. Only a full 1.0 does not fit: it gives 32768, one above the largest 16-bit
// value, and is clamped to 32767.
std::int16_t sample(float v) {
  return static_cast<std::int16_t>(std::clamp(std::lround(v * 32768), -32768l, 32767l));
}

// Samples are interleaved left, right, so a clip of 64 frames holds 128 of them.
AudioClip constant(float left, float right, std::size_t frames) {
  AudioClip clip;
  clip.channels = 2;
  for (std::size_t i = 0; i < frames; ++i) {
    clip.samples.push_back(sample(left));
    clip.samples.push_back(sample(right));
  }
  return clip;
}

// A frame is one left and one right sample, hence twice as many floats as frames. The filler 99
// lies far outside the mixer's range of -1 to 1, so a sample left unwritten shows up in whatever
// check follows.
std::vector<float> mix(AudioMixer& mixer, std::size_t frames) {
  std::vector<float> out(2 * frames, 99.0f);  // mix() must write every sample
  mixer.mix(out.data(), frames);
  return out;
}

// The bounds count samples, not frames, so callers double a frame number before passing it. An
// upper bound past the end is cut to the vector's size, and an empty range gives 0.
float peak(const std::vector<float>& v, std::size_t from = 0, std::size_t to = SIZE_MAX) {
  float p = 0;
  for (std::size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::abs(v[i]));
  return p;
}

TEST(AudioMixer, ClipsSumAtTheirVolumesTimesTheMasterVolumeAndALoudSumIsClipped) {
  struct Case {
    float a, b;  // the two clips' samples (left; right is the negative)
    float volume_a, volume_b;
    float master;
    float heard;  // left
  };
  // The pair 0.75 and 0.5 tells where clipping happens. At full master volume the sum 1.25 is cut
  // to 1, but at half it must be 0.625: clipping before the master volume was applied would give
  // 0.5.
  for (const Case c : {Case{0.25f, 0.5f, 1, 1, 1, 0.75f}, Case{0.75f, 0.5f, 1, 1, 1, 1},
                       Case{-0.75f, -0.5f, 1, 1, 1, -1}, Case{0.5f, 0.5f, 0.5f, 1, 1, 0.75f},
                       Case{0.5f, 0.5f, 1, 1, 0.5f, 0.5f}, Case{0.75f, 0.5f, 1, 1, 0.5f, 0.625f},
                       Case{0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.25f}, Case{1, 1, 1, 1, 0, 0}}) {
    // A fresh mixer for each case, so that nothing started by the case before can add to the sum.
    AudioMixer mixer;
    const AudioClip a = constant(c.a, -c.a, 64);
    const AudioClip b = constant(c.b, -c.b, 64);
    mixer.set_master_volume(c.master);
    ASSERT_GE(mixer.start(a, c.volume_a, false), 0);
    ASSERT_GE(mixer.start(b, c.volume_b, false), 0);
    const std::vector<float> out = mix(mixer, 64);
    for (std::size_t i = 0; i < 64; ++i) {
      ASSERT_FLOAT_EQ(out[2 * i], c.heard) << c.a << " + " << c.b << " at frame " << i;
      ASSERT_FLOAT_EQ(out[2 * i + 1], -c.heard) << c.a << " + " << c.b << " at frame " << i;
    }
  }
}

TEST(AudioMixer, AOneShotEndsAndFreesItsChannelWhileALoopComesRoundAcrossBuffers) {
  // Mono, as the game's clips are: both sides hear it.
  AudioClip ramp;
  // Three different values make each frame of the clip recognisable, so the expected list shows
  // which place in the clip every channel had reached.
  for (float v : {0.125f, 0.25f, 0.375f}) ramp.samples.push_back(sample(v));
  AudioMixer mixer;
  const int once = mixer.start(ramp, 1, false);
  const int loop = mixer.start(ramp, 0.5f, true);
  ASSERT_GE(once, 0);
  ASSERT_GE(loop, 0);
  // Buffers of 2 and then 5 frames: the loop's place carries over from one to the next.
  std::vector<float> left;
  for (const std::size_t frames : {2u, 5u}) {
    const std::vector<float> out = mix(mixer, frames);
    for (std::size_t i = 0; i < frames; ++i) {
      left.push_back(out[2 * i]);
      EXPECT_EQ(out[2 * i + 1], out[2 * i]);
    }
  }
  // The one-shot at full volume plus the loop at half gives 0.125 + 0.0625 = 0.1875 for the first
  // frame. From the fourth frame the one-shot is over and only the loop's 0.0625, 0.125, 0.1875
  // remain, and the seventh starts its third round.
  const std::vector<float> expected = {0.1875f, 0.375f, 0.5625f, 0.0625f, 0.125f, 0.1875f, 0.0625f};
  ASSERT_EQ(left.size(), expected.size());
  for (std::size_t i = 0; i < left.size(); ++i) EXPECT_FLOAT_EQ(left[i], expected[i]) << i;
  EXPECT_FALSE(mixer.playing(once));
  EXPECT_TRUE(mixer.playing(loop));
  // The freed channel is the first one a new sound gets.
  EXPECT_EQ(mixer.start(ramp, 1, false), once);
}

TEST(AudioMixer, StopEndsOnlyItsOwnChannelAndAFullMixerDropsTheNewSound) {
  // So quiet that all channels together stay well below clipping. The mixed value then counts the
  // channels that sound, each adding one 64th.
  const AudioClip clip = constant(1 / 64.0f, 1 / 64.0f, 8);
  AudioMixer mixer;
  std::vector<int> channels;
  for (int i = 0; i < AudioMixer::kChannels; ++i) channels.push_back(mixer.start(clip, 1, true));
  for (int i = 0; i < AudioMixer::kChannels; ++i) EXPECT_EQ(channels[i], i);
  EXPECT_EQ(mixer.start(clip, 1, false), -1) << "a seventeenth sound cut another short";
  // These name no channel, and -1 is also what a refused start returns. Stopping them must have no
  // effect, which the check that every channel still plays confirms afterwards.
  for (const int nothing : {-1, AudioMixer::kChannels, 1000}) {
    mixer.stop(nothing);
    EXPECT_FALSE(mixer.playing(nothing));
  }
  for (int i = 0; i < AudioMixer::kChannels; ++i) EXPECT_TRUE(mixer.playing(i)) << i;
  mixer.stop(3);
  EXPECT_FALSE(mixer.playing(3));
  EXPECT_TRUE(mixer.playing(2));
  EXPECT_TRUE(mixer.playing(4));
  EXPECT_FLOAT_EQ(mix(mixer, 4)[0], 15 / 64.0f);
  mixer.stop_all();
  EXPECT_EQ(peak(mix(mixer, 4)), 0);
  // Every channel is free after stop_all(), so the refusal here can only come from the clip having
  // no samples.
  EXPECT_EQ(mixer.start(AudioClip{}, 1, true), -1) << "an empty clip cannot play";
}

// --- Music: tracks written to a folder of their own.

class MusicFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep tests that run at the same time out of each other's
    // folders.
    root_ = fs::temp_directory_path() /
            ("po-mixer-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string track(const std::string& name, const audio_fixtures::Track& t) {
    const fs::path path = root_ / name;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and so
    // cannot be used in a function that returns a string.
    EXPECT_TRUE(audio_fixtures::write_ogg(path, t)) << name;
    return path.string();
  }
  // The whole track decoded straight through, as stereo at its own rate.
  static std::vector<float> decode_whole(const std::string& path) {
    AudioMusicStream s;
    std::string error, warning;
    EXPECT_TRUE(s.open(path, false, error, warning)) << error;
    // Room for one frame more than the track has. The read below asks for that extra frame, so
    // getting exactly length() back shows that an unlooped stream stops at its end.
    std::vector<float> all(2 * static_cast<std::size_t>(s.length()) + 2);
    const int n = s.read(all.data(), static_cast<int>(s.length()) + 1);
    EXPECT_EQ(n, s.length());
    all.resize(2 * static_cast<std::size_t>(n));
    return all;
  }

  fs::path root_;
};

// The comments only mark where a loop would lie. Whether the track goes round is decided by the
// loop flag given when it is opened or requested.
audio_fixtures::Track looping(std::vector<std::pair<std::string, std::string>> comments) {
  audio_fixtures::Track t;
  t.comments = std::move(comments);
  return t;
}

TEST_F(MusicFiles, ALoopDecodedPastItsEndComesRoundToLoopStartAndNeverPlaysTheTail) {
  // One second; the loop is its middle half, so an intro of a quarter second is heard once
  // and the last quarter never.
  const std::string path =
      track("loop.ogg", looping({{"LOOPSTART", "11025"}, {"LOOPLENGTH", "22050"}}));
  const std::vector<float> whole = decode_whole(path);
  AudioMusicStream s;
  std::string error, warning;
  ASSERT_TRUE(s.open(path, true, error, warning)) << error;
  EXPECT_EQ(warning, "");
  EXPECT_EQ(s.loop_start(), 11025);
  EXPECT_EQ(s.loop_end(), 33075);
  EXPECT_EQ(s.length(), 44100);
  // Read in odd-sized pieces, twice round the loop.
  const int total = 33075 + 2 * 22050 + 100;
  std::vector<float> got(2 * total);
  int done = 0;
  while (done < total) {
    // A piece of 777 frames does not divide the loop, so the turn falls inside a read: 42 pieces
    // reach frame 32634, and the next one must cross 33075 and carry on from the loop's start.
    const int n = s.read(got.data() + 2 * done, std::min(777, total - done));
    // A read that returned nothing would leave this loop running for ever.
    ASSERT_GT(n, 0);
    done += n;
  }
  for (int i = 0; i < total; ++i) {
    // Frame 33074 is the last before the turn and 33075 is the track's frame 11025 again. The
    // second turn comes at 33075 + 22050 = 55125, where the remainder is 0 once more.
    const int expected_frame = i < 33075 ? i : 11025 + (i - 33075) % 22050;
    for (int c = 0; c < 2; ++c) {
      ASSERT_NEAR(got[2 * i + c], whole[2 * expected_frame + c], 1e-4f)
          << "frame " << i << " should be the track's frame " << expected_frame;
    }
  }
}

TEST_F(MusicFiles, LoopCommentsAreReadAndNonsenseFallsBackToTheWholeTrackWithAWarning) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> comments;
    std::int64_t start, end;
    bool warns;
  };
  // The ends are tried right at the limit: 100 + 44000 is exactly the track's 44100 frames and is
  // accepted, while one frame more is refused. A bad end falls back to the track's end but keeps a
  // valid start, whereas a start at 44100 leaves nothing to loop and becomes 0.
  const std::vector<Case> cases = {
      {{}, 0, 44100, false},
      {{{"LOOPSTART", "66"}}, 66, 44100, false},
      {{{"LOOPSTART", "100"}, {"LOOPEND", "4000"}}, 100, 4000, false},
      {{{"LOOPSTART", "100"}, {"LOOPLENGTH", "44000"}}, 100, 44100, false},
      {{{"LOOPSTART", "44100"}}, 0, 44100, true},
      {{{"LOOPSTART", "-5"}}, 0, 44100, true},
      {{{"LOOPSTART", "100"}, {"LOOPLENGTH", "44001"}}, 100, 44100, true},
      {{{"LOOPSTART", "100"}, {"LOOPLENGTH", "0"}}, 100, 44100, true},
      {{{"LOOPSTART", "100"}, {"LOOPEND", "50"}}, 100, 44100, true},
      {{{"LOOPSTART", "1.5s"}}, 0, 44100, false},  // not a number of frames: not a loop start
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string path = track("t" + std::to_string(i) + ".ogg", looping(cases[i].comments));
    AudioMusicStream s;
    std::string error, warning;
    ASSERT_TRUE(s.open(path, true, error, warning)) << error;
    EXPECT_EQ(s.loop_start(), cases[i].start) << "case " << i;
    EXPECT_EQ(s.loop_end(), cases[i].end) << "case " << i;
    EXPECT_EQ(!warning.empty(), cases[i].warns) << "case " << i << ": " << warning;
  }
}

TEST_F(MusicFiles, WhatIsNoOggVorbisDoesNotOpenAndSaysWhy) {
  std::ofstream(root_ / "text.ogg") << "not a track";
  std::ofstream(root_ / "empty.ogg");
  // The last of these is never created, so a missing file is held to the same result as one with
  // wrong or no contents.
  for (const fs::path& file : {root_ / "text.ogg", root_ / "empty.ogg", root_ / "none.ogg"}) {
    AudioMusicStream s;
    std::string error, warning;
    EXPECT_FALSE(s.open(file.string(), true, error, warning)) << file;
    EXPECT_NE(error, "") << file;
    float out[4];
    // A stream that failed to open can still be read, and gives no frames.
    EXPECT_EQ(s.read(out, 2), 0);
  }
}

// The decoder, the ring and the mixer together, each round called by hand.
class MusicMix : public MusicFiles {
 protected:
  std::uint32_t play(const std::string& path, bool loop) {
    // ask() comes first: it yields the number that ties this request to what the ring later
    // reports as heard, and from then on the old track is no longer mixed.
    const std::uint32_t gen = mixer.music().ask();
    feed.request(gen, path, fs::path(path).filename().string(), loop);
    return gen;
  }
  // `frames` frames of the mix, the decoder taking its turn before every buffer of 1024.
  std::vector<float> listen(std::size_t frames) {
    std::vector<float> all;
    while (all.size() < 2 * frames) {
      feed.pump();
      const std::vector<float> out =
          mix(mixer, std::min<std::size_t>(1024, frames - all.size() / 2));
      all.insert(all.end(), out.begin(), out.end());
    }
    return all;
  }
  // Combines what the decoder knows of the track with how much of it the mixer has played, so it
  // follows what was heard and not how far decoding has run ahead. The result is in seconds.
  double position(std::uint32_t gen) {
    return AudioMusicFeed::position(feed.track(), mixer.music().heard(gen));
  }

  // The mixer must stay declared before the feed, which is built on the mixer's ring: members are
  // made in this order and destroyed in reverse.
  AudioMixer mixer;
  AudioMusicFeed feed{mixer.music()};
};

TEST_F(MusicMix, ALoopingTrackPlaysAtItsVolumeAndItsPositionComesRoundToTheLoopStart) {
  const std::string path =
      track("loop.ogg", looping({{"LOOPSTART", "11025"}, {"LOOPLENGTH", "22050"}}));
  const std::vector<float> whole = decode_whole(path);
  mixer.set_music_volume(0.5f);
  mixer.set_master_volume(0.5f);
  const std::uint32_t gen = play(path, true);
  EXPECT_EQ(position(gen), 0) << "nothing decoded yet";
  const std::vector<float> heard = listen(40000);
  const AudioMusicFeed::Track t = feed.track();
  EXPECT_EQ(t.gen, gen);
  EXPECT_TRUE(t.open);
  EXPECT_EQ(t.length, 44100);
  // The start, a place in the intro, both sides of the turn, and the last frame heard. The two
  // volumes of a half multiply to the 0.25 expected of each.
  for (const int i : {0, 5000, 33074, 33075, 39999}) {
    const int frame = i < 33075 ? i : 11025 + (i - 33075);
    EXPECT_NEAR(heard[2 * i], 0.25f * whole[2 * frame], 1e-4f) << i;
  }
  // 40000 frames heard are 6925 past the turn at 33075, which puts the position at the track's
  // frame 17950, about 0.407 seconds.
  EXPECT_DOUBLE_EQ(position(gen), (11025 + 40000 - 33075) / 44100.0);
  EXPECT_FALSE(mixer.music().heard(gen).ended);
}

TEST_F(MusicMix, ATrackPlayedOnceEndsInSilenceWithItsPositionAtItsLengthExactly) {
  // At half the mix rate and in mono, so the decoder converts it on the way.
  audio_fixtures::Track slow;
  slow.rate = 22050;
  slow.channels = 1;
  // Half a second at this rate, which becomes 22050 frames of the mix.
  slow.frames = 11025;
  const std::string path = track("once.ogg", slow);
  const std::uint32_t gen = play(path, false);
  const std::vector<float> heard = listen(30000);
  EXPECT_GT(peak(heard, 0, 2 * 20000), 0.1f);
  // Starts 50 frames after the nominal end at 22050, leaving the rate conversion a little room to
  // finish.
  EXPECT_EQ(peak(heard, 2 * 22100), 0) << "a track played once went round";
  for (std::size_t i = 0; i < 22050; ++i) ASSERT_EQ(heard[2 * i], heard[2 * i + 1]) << i;
  EXPECT_TRUE(mixer.music().heard(gen).ended);
  EXPECT_EQ(position(gen), 0.5) << "the position a theme watches for: its length";
  // The rate reported is the file's own, not the one it was converted to.
  EXPECT_EQ(feed.track().rate, 22050);
}

TEST_F(MusicMix, ANewTrackCutsTheOldOneAtOnceAndAStopLeavesSilence) {
  audio_fixtures::Track loud = looping({});
  // Ten times as loud as the other track, so a peak between 0.03 and 0.07 later on proves that the
  // soft one plays and that nothing of this one is left in it.
  loud.signal = [](int, int frame) { return 0.5f * static_cast<float>(std::sin(frame * 0.1)); };
  audio_fixtures::Track soft = loud;
  soft.signal = [](int, int frame) { return 0.05f * static_cast<float>(std::sin(frame * 0.1)); };
  const std::string loud_path = track("loud.ogg", loud);
  const std::string soft_path = track("soft.ogg", soft);
  play(loud_path, true);
  EXPECT_GT(peak(listen(2048)), 0.4f);
  // The ring is full of the loud track; none of it may be heard once the soft one is asked for,
  // even before the decoder has taken up the request.
  const std::uint32_t gen = play(soft_path, true);
  // Calls mix() directly because listen() would let the decoder take its turn first.
  EXPECT_EQ(peak(mix(mixer, 1024)), 0);
  EXPECT_FALSE(mixer.music().heard(gen).begun);
  const std::vector<float> heard = listen(4096);
  EXPECT_GT(peak(heard), 0.03f);
  EXPECT_LT(peak(heard), 0.07f);
  EXPECT_TRUE(mixer.music().heard(gen).begun);

  // A stop takes a number of its own just as a track does, and is reported as ended once it has
  // been taken up.
  const std::uint32_t stopped = mixer.music().ask();
  feed.request(stopped, "", "", false);
  EXPECT_EQ(peak(listen(4096)), 0);
  EXPECT_TRUE(mixer.music().heard(stopped).ended);
  EXPECT_FALSE(feed.track().open);
}

TEST_F(MusicMix, AnUnreadableTrackIsSilenceAndOneReport) {
  std::ofstream(root_ / "bad.ogg") << "not a track";
  const std::uint32_t gen = play((root_ / "bad.ogg").string(), true);
  // Two buffers mean two turns of the decoder, so the single report below also shows that the
  // failure is not repeated each round.
  EXPECT_EQ(peak(listen(2048)), 0);
  const auto reports = feed.take_reports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].clip, "bad.ogg");
  EXPECT_TRUE(reports[0].unreadable);
  EXPECT_NE(reports[0].line.find("bad.ogg"), std::string::npos) << reports[0].line;
  // Taking the reports removes them.
  EXPECT_TRUE(feed.take_reports().empty());
  // The failed track still becomes the current one, so callers can tell that their request was
  // dealt with and not merely waiting.
  EXPECT_EQ(feed.track().gen, gen);
  EXPECT_FALSE(feed.track().open);
  EXPECT_EQ(position(gen), 0);
}

}  // namespace
