#include "engine/Audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>

namespace engine {

namespace {

// Enough for every effect of a busy moment plus the music; a sound that finds no free
// channel is dropped rather than cutting another one short.
constexpr int kChannels = 16;
constexpr int kFrequency = 44100;
// 1024 frames is about 23 ms at 44.1 kHz: short enough for a button press to feel immediate,
// long enough not to crackle on a loaded machine.
constexpr int kBufferFrames = 1024;

// NaN counts as silence: a broken volume must never come out as full blast.
float clamp_unit(float v) {
  return v >= 0 ? std::min(v, 1.0f) : 0.0f;
}

int to_mixer_volume(float v) {
  return static_cast<int>(std::lround(clamp_unit(v) * MIX_MAX_VOLUME));
}

// SDL_mixer, loaded when a device is opened rather than with the game: it brings a dozen
// libraries of its own (MIDI synthesis and the toolkits under it), which a headless run never
// uses and which every start would otherwise map and relocate before its first frame. Once
// loaded it stays for the process's life: what the mixer keeps in its globals stays reachable.
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

struct Mixer {
  void* library = nullptr;
  int (*OpenAudio)(int, Uint16, int, int) = nullptr;
  int (*AllocateChannels)(int) = nullptr;
  int (*MasterVolume)(int) = nullptr;
  void (*CloseAudio)() = nullptr;
  int (*HaltChannel)(int) = nullptr;
  void (*FreeChunk)(Mix_Chunk*) = nullptr;
  Mix_Chunk* (*LoadWAV_RW)(SDL_RWops*, int) = nullptr;
  int (*PlayChannelTimed)(int, Mix_Chunk*, int, int) = nullptr;
  int (*Playing)(int) = nullptr;
  int (*Volume)(int, int) = nullptr;
  Mix_Music* (*LoadMUS)(const char*) = nullptr;
  void (*FreeMusic)(Mix_Music*) = nullptr;
  int (*PlayMusic)(Mix_Music*, int) = nullptr;
  int (*HaltMusic)() = nullptr;
  int (*VolumeMusic)(int) = nullptr;
  int (*PlayingMusic)() = nullptr;

  // False, with SDL's error set, when the library or one of its functions is missing.
  bool load() {
    library = SDL_LoadObject(kMixerLibrary);
    if (library == nullptr)
      return false;
    const bool found =
        find(OpenAudio, "Mix_OpenAudio") && find(AllocateChannels, "Mix_AllocateChannels") &&
        find(MasterVolume, "Mix_MasterVolume") && find(CloseAudio, "Mix_CloseAudio") &&
        find(HaltChannel, "Mix_HaltChannel") && find(FreeChunk, "Mix_FreeChunk") &&
        find(LoadWAV_RW, "Mix_LoadWAV_RW") && find(PlayChannelTimed, "Mix_PlayChannelTimed") &&
        find(Playing, "Mix_Playing") && find(Volume, "Mix_Volume") &&
        find(LoadMUS, "Mix_LoadMUS") && find(FreeMusic, "Mix_FreeMusic") &&
        find(PlayMusic, "Mix_PlayMusic") && find(HaltMusic, "Mix_HaltMusic") &&
        find(VolumeMusic, "Mix_VolumeMusic") && find(PlayingMusic, "Mix_PlayingMusic");
    if (!found) {
      SDL_UnloadObject(library);
      library = nullptr;
    }
    return found;
  }

 private:
  template <class F>
  bool find(F& f, const char* name) {
    f = reinterpret_cast<F>(SDL_LoadFunction(library, name));
    return f != nullptr;
  }
};

}  // namespace

struct Audio::Impl {
  // Loaded once a device is asked for; every call below goes through it.
  Mixer mix;
  bool device = false;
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
  std::unordered_map<std::string, Mix_Chunk*> chunks;
  // The same for music tracks, which the mixer streams from their files.
  std::unordered_map<std::string, Mix_Music*> tracks;

  // Opens the device at the given volume; says what went wrong in open_failure.
  void open(float master_volume);
  void report(const std::string& line) const {
    if (log)
      log(line);
  }
  Mix_Chunk* chunk(std::string_view clip);
  Mix_Music* track(std::string_view clip);
};

Mix_Music* Audio::Impl::track(std::string_view clip) {
  std::string key(clip);
  if (auto it = tracks.find(key); it != tracks.end())
    return it->second;
  const std::filesystem::path file = root / key;
  Mix_Music* loaded = nullptr;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    report("audio: music track \"" + key + "\" not found at " + file.string() +
           "; it stays silent");
  } else if (device) {
    loaded = mix.LoadMUS(file.c_str());
    if (loaded == nullptr) {
      report("audio: cannot read music track " + file.string() + " (" + Mix_GetError() +
             "); it stays silent");
    }
  }
  tracks.emplace(std::move(key), loaded);
  return loaded;
}

Mix_Chunk* Audio::Impl::chunk(std::string_view clip) {
  std::string key(clip);
  if (auto it = chunks.find(key); it != chunks.end())
    return it->second;
  const std::filesystem::path file = root / key;
  Mix_Chunk* loaded = nullptr;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    report("audio: sound clip \"" + key + "\" not found at " + file.string() + "; it stays silent");
  } else if (device) {
    // The file is closed here rather than by the mixer, which forgets to close it when it
    // cannot tell the file's format.
    if (SDL_RWops* stream = SDL_RWFromFile(file.c_str(), "rb"); stream != nullptr) {
      loaded = mix.LoadWAV_RW(stream, 0);
      SDL_RWclose(stream);
    }
    if (loaded == nullptr) {
      report("audio: cannot read sound clip " + file.string() + " (" + Mix_GetError() +
             "); it stays silent");
    }
  }
  chunks.emplace(std::move(key), loaded);
  return loaded;
}

void Audio::Impl::open(float master_volume) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    open_failure =
        std::string("audio: no sound system (") + SDL_GetError() + "); the game runs silent";
    return;
  }
  if (!mix.load()) {
    open_failure = std::string("audio: cannot load ") + kMixerLibrary + " (" + SDL_GetError() +
                   "); the game runs silent";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  if (mix.OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, 2, kBufferFrames) != 0) {
    open_failure = std::string("audio: cannot open the sound device (") + Mix_GetError() +
                   "); the game runs silent";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  mix.AllocateChannels(kChannels);
  mix.MasterVolume(to_mixer_volume(master_volume));
  device = true;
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
  if (!impl_->device)
    return;
  // Chunks and tracks may only be freed once nothing reads them.
  impl_->mix.HaltChannel(-1);
  impl_->mix.HaltMusic();
  for (auto& [clip, track] : impl_->tracks) {
    if (track != nullptr)
      impl_->mix.FreeMusic(track);
  }
  for (auto& [clip, chunk] : impl_->chunks) {
    if (chunk != nullptr)
      impl_->mix.FreeChunk(chunk);
  }
  impl_->mix.CloseAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Audio::settle() const {
  if (impl_->opener.joinable()) {
    impl_->opener.join();
    if (impl_->device) {
      impl_->mix.MasterVolume(to_mixer_volume(master_volume_));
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
  return impl_->device;
}

void Audio::set_master_volume(float volume) {
  master_volume_ = clamp_unit(volume);
  // A device still opening takes the new volume once it is open.
  if (impl_->opener.joinable())
    return;
  if (impl_->device) {
    impl_->mix.MasterVolume(to_mixer_volume(master_volume_));
    // The mixer's master volume leaves music alone.
    apply_music_volume();
  }
}

int Audio::play(std::string_view clip, float volume, bool loop) {
  settle();
  Mix_Chunk* chunk = impl_->chunk(clip);
  if (chunk == nullptr)
    return -1;
  // The channel's volume is set before the sound starts on it, so its first few milliseconds
  // are never heard at the previous sound's volume. Only this thread starts channels, so a
  // channel found free stays free until we use it.
  for (int channel = 0; channel < kChannels; ++channel) {
    if (impl_->mix.Playing(channel) != 0)
      continue;
    // The mixer's master volume does the rest of clip_output().
    impl_->mix.Volume(channel, to_mixer_volume(clamp_unit(volume) * effects_level_));
    return impl_->mix.PlayChannelTimed(channel, chunk, loop ? -1 : 0, -1);
  }
  return -1;
}

void Audio::stop(int channel) {
  // Nothing sounds before the device is open: play() waits for it.
  if (impl_->opener.joinable())
    return;
  // Mix_HaltChannel(-1) would silence everything: only ever pass a real channel.
  if (!impl_->device || channel < 0 || channel >= kChannels)
    return;
  impl_->mix.HaltChannel(channel);
}

bool Audio::playing(int channel) const {
  if (impl_->opener.joinable())
    return false;
  if (!impl_->device || channel < 0 || channel >= kChannels)
    return false;
  return impl_->mix.Playing(channel) != 0;
}

void Audio::apply_music_volume() const {
  if (impl_->device)
    impl_->mix.VolumeMusic(to_mixer_volume(music_output()));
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
  Mix_Music* track = impl_->track(music_clip_);
  if (!impl_->device)
    return;
  if (track == nullptr) {
    // What played before is replaced, by silence.
    impl_->mix.HaltMusic();
    return;
  }
  // Set first, so the track's first moment is at its own volume.
  apply_music_volume();
  if (impl_->mix.PlayMusic(track, music_loops_ ? -1 : 1) != 0)
    impl_->report("audio: cannot play music track \"" + music_clip_ + "\" (" + Mix_GetError() +
                  "); it stays silent");
}

void Audio::stop_music() {
  music_clip_.clear();
  impl_->music_waiting = false;
  if (opening())
    return;
  settle();
  if (impl_->device)
    impl_->mix.HaltMusic();
}

std::string Audio::music() const {
  // Only a device can tell that a track played once has come to its end; a loop never does.
  if (music_loops_ || music_clip_.empty() || impl_->opener.joinable() || !impl_->device)
    return music_clip_;
  const auto it = impl_->tracks.find(music_clip_);
  if (it != impl_->tracks.end() && it->second != nullptr && impl_->mix.PlayingMusic() == 0)
    return {};
  return music_clip_;
}

}  // namespace engine
