#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Audio.h"
#include "engine/AudioSource.h"
#include "engine/EventLog.h"
#include "engine/World.h"
#include "tests/engine/AudioFixtures.h"

namespace {

namespace fs = std::filesystem;
using engine::Audio;
using engine::AudioSource;

using audio_fixtures::write_wav;

// Calls `poll` until `done` holds; false if it never does within a generous while (the sound
// device's thread and the music's decoder answer in their own time).
template <class Done>
bool wait_until(Audio& audio, Done done) {
  for (int i = 0; i < 10000; ++i) {
    audio.poll();
    if (done())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// How many of the mixer's channels sound.
int sounding(const Audio& audio) {
  int n = 0;
  for (int channel = 0; channel < 16; ++channel) n += audio.playing(channel) ? 1 : 0;
  return n;
}

// An asset root with "sounds/press.wav" (a quarter second) and an unreadable "sounds/bad.wav",
// and audio pinned to SDL's dummy driver so nothing is heard and no sound card is needed.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    root_ = fs::temp_directory_path() /
            ("po-audio-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "sounds");
    write_wav(root_ / "sounds" / "press.wav", 11025);
    std::ofstream(root_ / "sounds" / "bad.wav") << "not a sound";
    // Two tracks that loop, and one of a fifth of a second to be played once.
    fs::create_directories(root_ / "music");
    audio_fixtures::Track track;
    ASSERT_TRUE(audio_fixtures::write_ogg(root_ / "music" / "menu.ogg", track));
    ASSERT_TRUE(audio_fixtures::write_ogg(root_ / "music" / "play.ogg", track));
    track.frames = 8820;
    ASSERT_TRUE(audio_fixtures::write_ogg(root_ / "music" / "short.ogg", track));
    std::ofstream(root_ / "music" / "bad.ogg") << "not a track";
  }
  void TearDown() override { fs::remove_all(root_); }

  Audio::Def def(bool open_device) {
    return {open_device, root_.string(),
            [this](std::string_view line) { log_.emplace_back(line); }};
  }

  fs::path root_;
  std::vector<std::string> log_;
};

TEST_F(AudioTest, WithoutADeviceItKeepsItsVolumeAndNothingPlays) {
  Audio audio(def(false));
  EXPECT_FALSE(audio.has_device());
  struct Case {
    float asked;
    float kept;
  };
  for (const Case c : {Case{0.5f, 0.5f}, Case{-1, 0}, Case{2, 1}, Case{0, 0}, Case{1, 1},
                       Case{std::numeric_limits<float>::quiet_NaN(), 0}}) {
    audio.set_master_volume(c.asked);
    EXPECT_EQ(audio.master_volume(), c.kept) << "asked " << c.asked;
  }
  EXPECT_EQ(audio.play("sounds/press.wav"), -1);
  EXPECT_EQ(audio.play("sounds/press.wav", 1, true), -1);
  audio.stop(-1);
  audio.stop(0);
  audio.stop(1000);
  EXPECT_FALSE(audio.playing(0));
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(AudioTest, AMissingClipIsReportedOnceAndStaysSilent) {
  for (const bool device : {false, true}) {
    log_.clear();
    Audio audio(def(device));
    const std::size_t after_open = log_.size();  // a failed device open adds one line
    EXPECT_EQ(audio.play("sounds/missing.wav"), -1);
    EXPECT_EQ(audio.play("sounds/missing.wav"), -1);
    ASSERT_EQ(log_.size(), after_open + 1) << "device " << device;
    EXPECT_NE(log_.back().find("sounds/missing.wav"), std::string::npos) << log_.back();
    EXPECT_EQ(audio.play("sounds/other.wav"), -1);
    EXPECT_EQ(log_.size(), after_open + 2);
  }
}

TEST_F(AudioTest, OpeningTheDummyDeviceEitherWorksOrDegradesToSilenceWithOneLine) {
  Audio audio(def(true));
  if (audio.has_device()) {
    EXPECT_TRUE(log_.empty()) << log_.front();
  } else {
    EXPECT_EQ(log_.size(), 1u);
    EXPECT_EQ(audio.play("sounds/press.wav"), -1);
  }
  audio.set_master_volume(0.25f);
  EXPECT_EQ(audio.master_volume(), 0.25f);
}

TEST_F(AudioTest, AnUnavailableSoundSystemMeansSilenceNotFailure) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Audio audio(def(true));
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  EXPECT_FALSE(audio.has_device());
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("silent"), std::string::npos) << log_[0];
  audio.set_master_volume(0.3f);
  EXPECT_EQ(audio.master_volume(), 0.3f);
  EXPECT_EQ(audio.play("sounds/press.wav"), -1);
}

TEST_F(AudioTest, ADeviceOpenedInTheBackgroundTakesTheVolumeSetMeanwhileAndPlays) {
  Audio::Def d = def(true);
  d.open_in_background = true;
  Audio audio(d);
  // Set while the device may still be opening: the open must not undo it.
  audio.set_master_volume(0.5f);
  EXPECT_FALSE(audio.playing(0));
  audio.stop(0);
  if (!audio.has_device())
    GTEST_SKIP() << "the dummy sound device did not open";
  EXPECT_EQ(audio.master_volume(), 0.5f);
  EXPECT_GE(audio.play("sounds/press.wav", 1, true), 0);
  EXPECT_TRUE(log_.empty()) << log_.front();
}

// What reaches the device, through SDL's disk driver, which writes it to a file as it plays: the
// whole path from a clip's file to the device's buffers, at the volumes asked for.
class DeviceOutput : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (root_ / "out.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);  // a buffer a millisecond, not one every 23
  }
  void TearDown() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");
    AudioTest::TearDown();
  }
  // Plays through `audio` until the device has written some three seconds (more than a track)
  // and `also` holds, closes it and returns the loudest sample it wrote (the file holds the
  // mixer's own floats).
  float loudest(std::optional<Audio>& audio, const std::function<bool()>& also = {}) {
    const fs::path out = root_ / "out.raw";
    std::error_code ec;
    EXPECT_TRUE(wait_until(
        *audio, [&] { return fs::file_size(out, ec) > 1'000'000 && !ec && (!also || also()); }));
    audio.reset();
    std::ifstream in(out, std::ios::binary);
    std::vector<float> samples(fs::file_size(out) / sizeof(float));
    in.read(reinterpret_cast<char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
    float peak = 0;
    for (const float v : samples) peak = std::max(peak, std::abs(v));
    return peak;
  }
};

TEST_F(DeviceOutput, EffectsReachTheDeviceAtTheirVolumeTimesTheEffectsLevelAndTheMasterVolume) {
  struct Case {
    float clip, level, master;
    bool background;  // the volumes set while the device opens in the background
  };
  for (const Case c : {Case{1, 1, 1, false}, Case{0.5f, 1, 1, false}, Case{1, 1, 0.5f, false},
                       Case{0.5f, 1, 0.5f, true}, Case{1, 1, 0, false}, Case{2, 1, 1, false},
                       Case{1, 0.25f, 0.5f, false}, Case{1, 0.5f, 1, true}}) {
    Audio::Def d = def(true);
    d.open_in_background = c.background;
    std::optional<Audio> audio(std::in_place, d);
    audio->set_master_volume(c.master);
    audio->set_effects_level(c.level);
    if (!audio->has_device())
      GTEST_SKIP() << "SDL's disk sound driver did not open";
    ASSERT_GE(audio->play("sounds/press.wav", c.clip, true), 0);
    const float expected = std::min(c.clip, 1.0f) * c.level * c.master * audio_fixtures::kWavPeak;
    // Heard for a good while after it started: the disk driver writes a buffer a millisecond, so
    // on a busy machine it may have written the megabyte waited for before the clip began.
    std::error_code ec;
    std::uintmax_t started = fs::file_size(root_ / "out.raw", ec);
    if (ec)
      started = 0;
    EXPECT_NEAR(loudest(audio,
                        [&] {
                          const std::uintmax_t now = fs::file_size(root_ / "out.raw", ec);
                          return !ec && now > started + 1'000'000;
                        }),
                expected, 0.01f * audio_fixtures::kWavPeak)
        << c.clip << " x " << c.level << " x " << c.master;
  }
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(DeviceOutput, MusicPlaysAtItsVolumeTimesTheMusicLevelAndTheMasterVolume) {
  // The track alone at full volume, then under each of the three at a time.
  struct Case {
    float track, level, master;
  };
  float full = 0;
  for (const Case c :
       {Case{1, 1, 1}, Case{0.5f, 1, 0.5f}, Case{1, 0.25f, 1}, Case{0.8f, 0.625f, 0.5f}}) {
    std::optional<Audio> audio(std::in_place, def(true));
    if (!audio->has_device())
      GTEST_SKIP() << "SDL's disk sound driver did not open";
    audio->set_master_volume(c.master);
    audio->set_music_level(c.level);
    // Played once and heard to its end: on a busy machine the decoder may fall behind the
    // device for a while, which then plays silence, so the file's size alone does not say the
    // loudest part was reached.
    audio->play_music("music/menu.ogg", c.track, false);
    const float heard = loudest(audio, [&] {
      return audio->music_length() > 0 && audio->music_position() >= audio->music_length();
    });
    if (full == 0) {
      full = heard;
    } else {
      EXPECT_NEAR(heard, c.track * c.level * c.master * full, 0.01f)
          << c.track << " x " << c.level << " x " << c.master;
    }
  }
  EXPECT_GT(full, 0.35f) << "the track was not heard whole";
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(DeviceOutput, AChangeOfMusicLevelReachesTheTrackAlreadyPlaying) {
  std::optional<Audio> audio(std::in_place, def(true));
  if (!audio->has_device())
    GTEST_SKIP() << "SDL's disk sound driver did not open";
  audio->play_music("music/menu.ogg");
  const fs::path out = root_ / "out.raw";
  std::error_code ec;
  ASSERT_TRUE(wait_until(*audio, [&] { return fs::file_size(out, ec) > 200'000 && !ec; }));
  audio->set_music_level(0);
  // What the device wrote by now, and two buffers more it may have mixed before the change.
  const std::uintmax_t changed_at = fs::file_size(out) + 2 * 1024 * 8;
  ASSERT_TRUE(wait_until(*audio, [&] { return fs::file_size(out, ec) > changed_at + 200'000; }));
  audio.reset();
  std::ifstream in(out, std::ios::binary);
  std::vector<float> samples(fs::file_size(out) / sizeof(float));
  in.read(reinterpret_cast<char*>(samples.data()),
          static_cast<std::streamsize>(samples.size() * sizeof(float)));
  float before = 0, after = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    float& peak = i * sizeof(float) < changed_at ? before : after;
    peak = std::max(peak, std::abs(samples[i]));
  }
  EXPECT_GT(before, 0.1f);
  EXPECT_EQ(after, 0);
}

TEST_F(AudioTest, AFailedBackgroundOpenIsReportedOnceOnTheCallersThread) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Audio::Def d = def(true);
  d.open_in_background = true;
  const auto caller = std::this_thread::get_id();
  std::vector<std::thread::id> reported_on;
  d.log = [&](std::string_view line) {
    log_.emplace_back(line);
    reported_on.push_back(std::this_thread::get_id());
  };
  {
    Audio audio(d);
    EXPECT_EQ(audio.play("sounds/press.wav"), -1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(audio.has_device());
  }
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("silent"), std::string::npos) << log_[0];
  EXPECT_EQ(reported_on[0], caller);
}
TEST_F(AudioTest, TheMusicAndEffectsLevelsMultiplyWithTheMasterVolume) {
  Audio audio(def(false));
  EXPECT_EQ(audio.music_level(), 1);
  EXPECT_EQ(audio.effects_level(), 1);
  audio.play_music("music/menu.ogg", 0.8f);
  struct Case {
    float master, music, effects;
    float music_out, clip_out;  // the clip played at 0.5
  };
  const Case cases[] = {
      {1, 1, 1, 0.8f, 0.5f},
      {0.5f, 0.6f, 0.25f, 0.8f * 0.6f * 0.5f, 0.5f * 0.25f * 0.5f},
      // The sound switch off silences both, whatever the levels say.
      {0, 1, 1, 0, 0},
      // A level at 0 silences its own kind only.
      {1, 0, 1, 0, 0.5f},
      {1, 1, 0, 0.8f, 0},
      // Out of range is clamped; NaN is silence, never full blast.
      {1, 2, -1, 0.8f, 0},
      {1, std::numeric_limits<float>::quiet_NaN(), 1, 0, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.master << " " << c.music << " " << c.effects);
    audio.set_master_volume(c.master);
    audio.set_music_level(c.music);
    audio.set_effects_level(c.effects);
    EXPECT_FLOAT_EQ(audio.music_output(), c.music_out);
    EXPECT_FLOAT_EQ(audio.clip_output(0.5f), c.clip_out);
  }
}

// The cases below need the dummy device open.
class AudioWithDevice : public AudioTest {
 protected:
  void SetUp() override {
    AudioTest::SetUp();
    audio_.emplace(def(true));
    if (!audio_->has_device())
      GTEST_SKIP() << "the dummy sound device did not open";
  }
  void TearDown() override {
    audio_.reset();
    AudioTest::TearDown();
  }
  std::optional<Audio> audio_;
};

TEST_F(AudioWithDevice, StopEndsOnlyItsOwnChannelAndIgnoresTheNothingPlayedId) {
  const int a = audio_->play("sounds/press.wav", 0.5f, true);
  const int b = audio_->play("sounds/press.wav", 1, true);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_NE(a, b);
  // -1 is what a failed play returned; to the mixer it would mean "every channel".
  audio_->stop(-1);
  EXPECT_TRUE(audio_->playing(a));
  EXPECT_TRUE(audio_->playing(b));
  audio_->stop(a);
  EXPECT_FALSE(audio_->playing(a));
  EXPECT_TRUE(audio_->playing(b));
}

TEST_F(AudioWithDevice, AClipIsReadFromDiskOnlyOnce) {
  const int first = audio_->play("sounds/press.wav");
  ASSERT_GE(first, 0);
  fs::remove(root_ / "sounds" / "press.wav");
  EXPECT_GE(audio_->play("sounds/press.wav"), 0);
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(AudioWithDevice, AnUnreadableClipIsReportedOnceAndStaysSilent) {
  EXPECT_EQ(audio_->play("sounds/bad.wav"), -1);
  EXPECT_EQ(audio_->play("sounds/bad.wav"), -1);
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find("bad.wav"), std::string::npos) << log_[0];
}

TEST(AudioSource, WithoutAnAudioServiceItCountsThePlayAndDoesNothingElse) {
  engine::World world;
  auto& source = world.create_object("button").add<AudioSource>();
  source.clip = "sounds/press.wav";
  source.play_on_start = true;
  world.step();
  EXPECT_EQ(source.plays(), 1);
  EXPECT_EQ(source.play(), -1);
  source.stop();
  EXPECT_EQ(source.plays(), 2);
}

TEST_F(AudioWithDevice, ASourcePlaysThroughTheWorldsAudioAndALoopNeverLayers) {
  engine::World world;
  world.services().provide(*audio_);
  auto& press = world.create_object("press").add<AudioSource>();
  press.clip = "sounds/press.wav";
  auto& hum = world.create_object("hum").add<AudioSource>();
  hum.clip = "sounds/press.wav";
  hum.loop = true;
  hum.play_on_start = true;
  world.step();
  EXPECT_EQ(hum.plays(), 1);
  EXPECT_EQ(press.plays(), 0);
  EXPECT_EQ(sounding(*audio_), 1);

  hum.play();
  hum.play();
  EXPECT_EQ(hum.plays(), 3);
  EXPECT_EQ(sounding(*audio_), 1);
  hum.stop();
  EXPECT_EQ(sounding(*audio_), 0);
  hum.play();
  world.destroy(hum.object());
  world.step();  // a loop ends with its object
  EXPECT_EQ(sounding(*audio_), 0);

  EXPECT_GE(press.play(), 0);
  EXPECT_EQ(press.plays(), 1);
}

// --- Music.

TEST_F(AudioTest, WithoutADeviceTheTrackAskedForIsStillTheOnePlaying) {
  Audio audio(def(false));
  EXPECT_EQ(audio.music(), "");
  audio.play_music("music/menu.ogg");
  EXPECT_EQ(audio.music(), "music/menu.ogg");
  audio.play_music("music/play.ogg", 0.5f, false);
  EXPECT_EQ(audio.music(), "music/play.ogg") << "without a device nothing can tell it ended";
  audio.stop_music();
  EXPECT_EQ(audio.music(), "");
  audio.stop_music();
  EXPECT_EQ(audio.music(), "");
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(AudioTest, AMissingOrUnreadableTrackIsReportedOnceAndStillCountsAsPlaying) {
  for (const bool device : {false, true}) {
    log_.clear();
    Audio audio(def(device));
    const std::size_t after_open = log_.size();
    const bool reads_contents = audio.has_device();  // only a device reads a file's contents
    for (int i = 0; i < 2; ++i) {
      audio.play_music("music/missing.ogg");
      EXPECT_EQ(audio.music(), "music/missing.ogg");
      audio.play_music("music/bad.ogg");
      EXPECT_EQ(audio.music(), "music/bad.ogg");
    }
    // A device's decoder reads the file on its own thread and tells by the next poll().
    if (reads_contents) {
      EXPECT_TRUE(wait_until(audio, [&] { return log_.size() >= after_open + 2; }));
    }
    audio.play_music("music/bad.ogg");
    audio.poll();
    ASSERT_EQ(log_.size(), after_open + (reads_contents ? 2 : 1)) << "device " << device;
    EXPECT_NE(log_[after_open].find("music/missing.ogg"), std::string::npos) << log_[after_open];
    if (reads_contents) {
      EXPECT_NE(log_.back().find("music/bad.ogg"), std::string::npos) << log_.back();
    }
    EXPECT_EQ(audio.music(), "music/bad.ogg");
    EXPECT_EQ(audio.music_length(), 0);
    EXPECT_EQ(audio.music_position(), 0);
  }
}

TEST_F(AudioWithDevice, ATrackPlayedOnceEndsOnTheDeviceWithItsPositionAtItsLengthExactly) {
  EXPECT_EQ(audio_->music_position(), 0);
  EXPECT_EQ(audio_->music_length(), 0);
  audio_->play_music("music/short.ogg", 1, false);
  EXPECT_EQ(audio_->music(), "music/short.ogg");
  ASSERT_TRUE(wait_until(*audio_, [&] { return audio_->music().empty(); }));
  // What a theme that loops by hand watches for: the position equal to the length.
  EXPECT_EQ(audio_->music_length(), 0.2);
  EXPECT_EQ(audio_->music_position(), audio_->music_length());
  audio_->stop_music();
  EXPECT_EQ(audio_->music_position(), 0);
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(AudioWithDevice, ALoopingTrackComesRoundAndNeverEnds) {
  audio_->play_music("music/short.ogg", 1, true);
  double last = 0;
  bool came_round = false;
  ASSERT_TRUE(wait_until(*audio_, [&] {
    const double at = audio_->music_position();
    EXPECT_GE(at, 0);
    EXPECT_LT(at, 0.2);
    came_round = came_round || at < last;
    last = at;
    return came_round;
  }));
  EXPECT_EQ(audio_->music_length(), 0.2);
  EXPECT_EQ(audio_->music(), "music/short.ogg");
  EXPECT_TRUE(log_.empty()) << log_.front();
}

TEST_F(AudioWithDevice, MusicAndEffectsPlayTogetherAndStopApart) {
  const int effect = audio_->play("sounds/press.wav", 1, true);
  audio_->play_music("music/menu.ogg");
  ASSERT_GE(effect, 0);
  ASSERT_TRUE(wait_until(*audio_, [&] { return audio_->music_position() > 0; }));
  audio_->stop(effect);
  EXPECT_EQ(sounding(*audio_), 0);
  const double before = audio_->music_position();
  ASSERT_TRUE(wait_until(*audio_, [&] { return audio_->music_position() != before; }))
      << "the music stopped with the effect";
  audio_->play(("sounds/press.wav"), 1, true);
  audio_->stop_music();
  EXPECT_EQ(sounding(*audio_), 1);
  EXPECT_EQ(audio_->music(), "");
  EXPECT_EQ(audio_->music_position(), 0);
  // A track that cannot be read replaces the one playing, with silence.
  audio_->play_music("music/menu.ogg");
  audio_->play_music("music/bad.ogg");
  ASSERT_TRUE(wait_until(*audio_, [&] { return !log_.empty(); }));
  EXPECT_EQ(audio_->music(), "music/bad.ogg");
  EXPECT_EQ(audio_->music_length(), 0);
}

TEST_F(AudioTest, MusicAskedForWhileTheDeviceOpensInTheBackgroundStartsOnceItIsOpen) {
  for (const bool stopped_meanwhile : {false, true}) {
    Audio::Def d = def(true);
    d.open_in_background = true;
    Audio audio(d);
    audio.play_music("music/menu.ogg", 0.5f);
    EXPECT_EQ(audio.music(), "music/menu.ogg");
    if (stopped_meanwhile)
      audio.stop_music();
    // poll() starts the waiting music only once the device is open; has_device() waits for it.
    audio.poll();
    if (!audio.has_device())
      GTEST_SKIP() << "the dummy sound device did not open";
    audio.poll();
    if (stopped_meanwhile) {
      EXPECT_EQ(audio.music_length(), 0);
    } else {
      EXPECT_TRUE(wait_until(audio, [&] { return audio.music_position() > 0; }));
    }
    EXPECT_EQ(audio.music(), stopped_meanwhile ? "" : "music/menu.ogg");
  }
}

// A world whose event log is kept, for the `music` events a music source emits.
struct MusicWorld {
  std::vector<std::string> music_events() {
    std::vector<std::string> found;
    std::istringstream lines(out.str());
    out.str("");
    std::string line;
    while (std::getline(lines, line)) {
      const auto e = nlohmann::json::parse(line);
      if (e["event"] == "music")
        found.push_back(e["track"].get<std::string>() +
                        (e["playing"].get<bool>() ? " on" : " off"));
    }
    return found;
  }
  AudioSource& source(const std::string& clip) {
    auto& s = world.create_object(clip).add<AudioSource>();
    s.clip = clip;
    s.music = true;
    s.loop = true;
    return s;
  }

  std::ostringstream out;
  engine::EventLog log{out};
  Audio audio{Audio::Def{.open_device = false}};
  engine::World world;
  MusicWorld() {
    world.services().provide(audio);
    world.set_event_log(&log);
  }
};

TEST(MusicSource, TellsEachStartAndStopOfItsTrackAndNothingForAStopWithNothingPlaying) {
  MusicWorld w;
  AudioSource& menu = w.source("music/menu.ogg");
  menu.stop();
  EXPECT_EQ(w.music_events(), std::vector<std::string>{});
  EXPECT_FALSE(menu.music_playing());
  menu.play();
  menu.play();  // starts again from its beginning
  EXPECT_TRUE(menu.music_playing());
  menu.stop();
  menu.stop();
  EXPECT_EQ(w.music_events(), (std::vector<std::string>{"menu on", "menu on", "menu off"}));
  EXPECT_EQ(w.audio.music(), "");
  EXPECT_EQ(menu.play(), -1) << "music has no channel";
}

TEST(MusicSource, AStopLeavesAloneTheTrackAnotherSourceStartedSince) {
  MusicWorld w;
  AudioSource& menu = w.source("music/menu.ogg");
  AudioSource& play = w.source("music/play.ogg");
  menu.play();
  play.play();
  EXPECT_FALSE(menu.music_playing());
  menu.stop();
  EXPECT_EQ(w.audio.music(), "music/play.ogg");
  EXPECT_EQ(w.music_events(), (std::vector<std::string>{"menu on", "play on"}));
}

TEST(MusicSource, ItsTrackEndsWithItsObjectAndSaysSo) {
  MusicWorld w;
  AudioSource& play = w.source("music/play.ogg");
  AudioSource& menu = w.source("music/menu.ogg");
  play.play();
  w.world.destroy(menu.object());  // not playing: goes quietly
  w.world.step();
  w.world.destroy(play.object());
  w.world.step();
  EXPECT_EQ(w.music_events(), (std::vector<std::string>{"play on", "play off"}));
  EXPECT_EQ(w.audio.music(), "");
}

TEST(MusicSource, AWorldThatEndsWithItsTrackPlayingLogsNothingMore) {
  // The log goes first, as in the game, where it is made after the world: the world must not
  // write to it while it ends.
  Audio audio{Audio::Def{.open_device = false}};
  engine::World world;
  world.services().provide(audio);
  {
    std::ostringstream out;
    auto log = std::make_unique<engine::EventLog>(out);
    world.set_event_log(log.get());
    auto& s = world.create_object("theme").add<AudioSource>();
    s.clip = "music/play.ogg";
    s.music = true;
    s.play();
    log.reset();
  }
  // ~World runs at the end of the test, under the address sanitizer.
}

TEST(MusicSource, WithoutAnAudioServiceItStillTellsItsTrack) {
  std::ostringstream out;
  engine::EventLog log{out};
  engine::World world;
  world.set_event_log(&log);
  auto& s = world.create_object("theme").add<AudioSource>();
  s.clip = "music/play.ogg";
  s.music = true;
  s.play();
  EXPECT_TRUE(s.music_playing());
  s.stop();
  EXPECT_FALSE(s.music_playing());
  EXPECT_NE(out.str().find(R"("track":"play","playing":false)"), std::string::npos) << out.str();
}

}  // namespace
