#include "engine/Audio.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/AudioFormat.h"
#include "engine/AudioMixer.h"
#include "engine/AudioMusicFeed.h"

namespace engine {

namespace {

// 1024 frames is about 23 ms at 44.1 kHz: short enough for a button press to feel immediate,
// long enough not to crackle on a loaded machine.
constexpr int kBufferFrames = 1024;
constexpr int kFrameBytes = kMixChannels * static_cast<int>(sizeof(float));

// NaN counts as silence: a broken volume must never come out as full blast.
float clamp_unit(float v) {
  return v >= 0 ? std::min(v, 1.0f) : 0.0f;
}

// SDL's audio thread: the mix for the next buffer.
void fill_buffer(void* mixer, Uint8* stream, int bytes) {
  // SDL's buffers come from its allocator, aligned for any type.
  static_cast<AudioMixer*>(mixer)->mix(reinterpret_cast<float*>(stream),
                                       static_cast<std::size_t>(bytes / kFrameBytes));
}

// A WAV file as the mixer plays it; false with SDL's error set when it cannot be read. A file of
// more than two channels is heard by its first two, which SDL mixes the others into.
bool read_clip(const std::filesystem::path& file, AudioClip& clip) {
  SDL_AudioSpec file_format{};
  Uint8* data = nullptr;
  Uint32 bytes = 0;
  if (SDL_LoadWAV_RW(SDL_RWFromFile(file.c_str(), "rb"), 1, &file_format, &data, &bytes) == nullptr)
    return false;
  clip.channels = file_format.channels >= 2 ? 2 : 1;
  SDL_AudioStream* convert =
      SDL_NewAudioStream(file_format.format, file_format.channels, file_format.freq, AUDIO_S16SYS,
                         static_cast<Uint8>(clip.channels), kMixRate);
  bool ok = convert != nullptr && SDL_AudioStreamPut(convert, data, static_cast<int>(bytes)) == 0 &&
            SDL_AudioStreamFlush(convert) == 0;
  SDL_FreeWAV(data);
  if (ok) {
    constexpr std::size_t kSample = sizeof(std::int16_t);
    clip.samples.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(convert)) / kSample);
    const int got = SDL_AudioStreamGet(convert, clip.samples.data(),
                                       static_cast<int>(clip.samples.size() * kSample));
    ok = got >= 0;
    clip.samples.resize(ok ? static_cast<std::size_t>(got) / kSample : 0);
  }
  if (convert != nullptr)
    SDL_FreeAudioStream(convert);
  return ok;
}

}  // namespace

struct Audio::Impl {
  // The sound device and what feeds it; none without a device.
  SDL_AudioDeviceID device = 0;
  std::unique_ptr<AudioMixer> mixer;
  std::unique_ptr<AudioMusicFeed> feed;
  // Runs `open` while the device opens in the background; joined by settle().
  std::thread opener;
  // Set by the opener when it is done, so a caller can tell without waiting for it.
  std::atomic<bool> opened{false};
  // Music asked for while the device was opening, to start once it is open.
  bool music_waiting = false;
  // What went wrong while opening, to be reported on the caller's thread; empty when nothing.
  std::string open_failure;
  std::filesystem::path root;
  LogSink log;
  // Every clip asked for so far, by the path it was asked by; null for one that is missing,
  // unreadable or cannot be loaded without a device, so each problem is reported once.
  std::unordered_map<std::string, std::unique_ptr<AudioClip>> clips;
  // Every music track asked for so far: false for one that is missing or found unreadable.
  std::unordered_map<std::string, bool> tracks;
  // Tracks whose loop comments were reported as wrong.
  std::unordered_set<std::string> warned;
  // The music ring's generation of the track playing.
  std::uint32_t music_gen = 0;

  // Opens the device at the given volume; says what went wrong in open_failure.
  void open(float master_volume);
  void report(const std::string& line) const {
    if (log)
      log(line);
  }
  const AudioClip* clip(std::string_view name);
  // Whether a track may be played: false, reported once, for a missing one.
  bool track(const std::string& name);
};

bool Audio::Impl::track(const std::string& name) {
  if (auto it = tracks.find(name); it != tracks.end())
    return it->second;
  const std::filesystem::path file = root / name;
  std::error_code ec;
  const bool found = std::filesystem::is_regular_file(file, ec);
  if (!found)
    report("audio: music track \"" + name + "\" not found at " + file.string() +
           "; it stays silent");
  tracks.emplace(name, found);
  return found;
}

const AudioClip* Audio::Impl::clip(std::string_view name) {
  std::string key(name);
  if (auto it = clips.find(key); it != clips.end())
    return it->second.get();
  const std::filesystem::path file = root / key;
  std::unique_ptr<AudioClip> loaded;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    report("audio: sound clip \"" + key + "\" not found at " + file.string() + "; it stays silent");
  } else if (device != 0) {
    loaded = std::make_unique<AudioClip>();
    if (!read_clip(file, *loaded)) {
      report("audio: cannot read sound clip " + file.string() + " (" + SDL_GetError() +
             "); it stays silent");
      loaded.reset();
    }
  }
  return clips.emplace(std::move(key), std::move(loaded)).first->second.get();
}

void Audio::Impl::open(float master_volume) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    open_failure =
        std::string("audio: no sound system (") + SDL_GetError() + "); the game runs silent";
    return;
  }
  auto made = std::make_unique<AudioMixer>();
  made->set_master_volume(master_volume);
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_F32SYS;
  want.channels = kMixChannels;
  want.samples = kBufferFrames;
  want.callback = fill_buffer;
  want.userdata = made.get();
  // SDL converts to whatever the hardware takes: the mixer always works in its own format.
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID opened_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (opened_device == 0) {
    open_failure = std::string("audio: cannot open the sound device (") + SDL_GetError() +
                   "); the game runs silent";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  mixer = std::move(made);
  feed = std::make_unique<AudioMusicFeed>(mixer->music());
  device = opened_device;
  SDL_PauseAudioDevice(device, 0);
}

Audio::Audio(Def def) : impl_(std::make_unique<Impl>()) {
  impl_->root = def.asset_root;
  impl_->log = std::move(def.log);
  if (!def.open_device)
    return;
  if (def.open_in_background) {
    // The volume is set again by settle(), should it change meanwhile.
    impl_->opener = std::thread([impl = impl_.get(), volume = master_volume_] {
      impl->open(volume);
      // SDL keeps its error text per thread and frees it only for threads it made itself.
      SDL_TLSCleanup();
      impl->opened = true;
    });
  } else {
    impl_->open(master_volume_);
    settle();
  }
}

Audio::~Audio() {
  impl_->music_waiting = false;
  settle();
  if (impl_->device == 0)
    return;
  // The callback stops before what it reads goes: the decoder, then the mixer and its clips.
  SDL_CloseAudioDevice(impl_->device);
  impl_->feed.reset();
  impl_->mixer.reset();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::settle() const {
  if (impl_->opener.joinable()) {
    impl_->opener.join();
    if (impl_->mixer) {
      impl_->mixer->set_master_volume(master_volume_);
      apply_music_volume();
    }
    if (impl_->music_waiting) {
      impl_->music_waiting = false;
      start_music();
    }
  }
  if (!impl_->open_failure.empty()) {
    impl_->report(impl_->open_failure);
    impl_->open_failure.clear();
  }
}

void Audio::set_log_sink(LogSink log) {
  impl_->log = std::move(log);
}

bool Audio::has_device() const {
  settle();
  return impl_->device != 0;
}

void Audio::set_master_volume(float volume) {
  master_volume_ = clamp_unit(volume);
  // A device still opening takes the new volume once it is open.
  if (impl_->opener.joinable())
    return;
  if (impl_->mixer)
    impl_->mixer->set_master_volume(master_volume_);
}

int Audio::play(std::string_view clip, float volume, bool loop) {
  settle();
  const AudioClip* found = impl_->clip(clip);
  if (found == nullptr)
    return -1;
  // The channel's volume is set with its clip, so its first few milliseconds are never heard at
  // the previous sound's volume. The mixer's master volume does the rest of clip_output().
  SDL_LockAudioDevice(impl_->device);
  const int channel = impl_->mixer->start(*found, clamp_unit(volume) * effects_level_, loop);
  SDL_UnlockAudioDevice(impl_->device);
  return channel;
}

void Audio::load(std::string_view clip) {
  settle();
  impl_->clip(clip);
}

void Audio::stop(int channel) {
  // Nothing sounds before the device is open: play() waits for it.
  if (impl_->opener.joinable() || impl_->device == 0)
    return;
  SDL_LockAudioDevice(impl_->device);
  impl_->mixer->stop(channel);
  SDL_UnlockAudioDevice(impl_->device);
}

bool Audio::playing(int channel) const {
  if (impl_->opener.joinable() || impl_->device == 0)
    return false;
  SDL_LockAudioDevice(impl_->device);
  const bool sounding = impl_->mixer->playing(channel);
  SDL_UnlockAudioDevice(impl_->device);
  return sounding;
}

void Audio::apply_music_volume() const {
  // The mixer's master volume does the rest of music_output().
  if (impl_->mixer)
    impl_->mixer->set_music_volume(music_volume_ * music_level_);
}

void Audio::set_music_level(float level) {
  music_level_ = clamp_unit(level);
  // A device still opening takes the level once it is open.
  if (!impl_->opener.joinable())
    apply_music_volume();
}

void Audio::set_effects_level(float level) {
  effects_level_ = clamp_unit(level);
}

float Audio::music_output() const {
  return music_volume_ * music_level_ * master_volume_;
}

float Audio::clip_output(float volume) const {
  return clamp_unit(volume) * effects_level_ * master_volume_;
}

void Audio::poll() {
  if (impl_->opener.joinable() && impl_->opened)
    settle();
  if (!impl_->opener.joinable())
    deliver_music_reports();
}

bool Audio::opening() const {
  return impl_->opener.joinable() && !impl_->opened;
}

void Audio::play_music(std::string_view clip, float volume, bool loop) {
  music_clip_ = clip;
  music_volume_ = clamp_unit(volume);
  music_loops_ = loop;
  // The menu music starts on the first frames, which must not wait for a slow sound server.
  if (opening()) {
    impl_->music_waiting = true;
    return;
  }
  settle();
  start_music();
}

void Audio::start_music() const {
  const bool found = impl_->track(music_clip_);
  if (impl_->device == 0)
    return;
  deliver_music_reports();
  // Set first, so the track's first moment is at its own volume.
  apply_music_volume();
  // A track known to be unreadable replaces what played before with silence, as a missing
  // one does, without the decoder trying it again.
  const bool readable = found && impl_->tracks[music_clip_];
  impl_->music_gen = impl_->mixer->music().ask();
  impl_->feed->request(impl_->music_gen, readable ? (impl_->root / music_clip_).string() : "",
                       music_clip_, music_loops_);
  impl_->feed->start_thread();
}

void Audio::deliver_music_reports() const {
  if (!impl_->feed)
    return;
  for (AudioMusicFeed::Report& r : impl_->feed->take_reports()) {
    bool& usable = impl_->tracks[r.clip];
    // A track played twice before the decoder answered is reported once.
    if (!usable && r.unreadable)
      continue;
    if (r.unreadable)
      usable = false;
    else if (!impl_->warned.insert(r.clip).second)
      continue;
    impl_->report(r.line);
  }
}

void Audio::stop_music() {
  music_clip_.clear();
  impl_->music_waiting = false;
  if (opening())
    return;
  settle();
  if (impl_->device == 0)
    return;
  impl_->music_gen = impl_->mixer->music().ask();
  impl_->feed->request(impl_->music_gen, "", "", false);
}

std::string Audio::music() const {
  // Only a device can tell that a track played once has come to its end; a loop never does.
  if (music_loops_ || music_clip_.empty() || impl_->opener.joinable() || impl_->device == 0)
    return music_clip_;
  deliver_music_reports();
  const AudioMusicFeed::Track t = impl_->feed->track();
  // A track that could not be read still counts as the one asked for.
  if (t.gen == impl_->music_gen && t.open && impl_->mixer->music().heard(t.gen).ended)
    return {};
  return music_clip_;
}

double Audio::music_position() const {
  if (music_clip_.empty() || impl_->opener.joinable() || impl_->device == 0)
    return 0;
  const AudioMusicFeed::Track t = impl_->feed->track();
  if (t.gen != impl_->music_gen)
    return 0;
  return AudioMusicFeed::position(t, impl_->mixer->music().heard(t.gen));
}

double Audio::music_length() const {
  if (music_clip_.empty() || impl_->opener.joinable() || impl_->device == 0)
    return 0;
  const AudioMusicFeed::Track t = impl_->feed->track();
  if (t.gen != impl_->music_gen || !t.open)
    return 0;
  return static_cast<double>(t.length) / static_cast<double>(t.rate);
}

}  // namespace engine
