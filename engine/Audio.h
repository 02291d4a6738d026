#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

// Sound output. Without a sound device (or when asked to stay silent) everything still works
// and keeps its state; nothing is heard. The master volume is the game's global volume:
// 1 full, 0 silent.
//
// The Audio mixes its own sound: effects are read whole from WAV files, music is streamed from
// Ogg Vorbis files by a decoding thread of its own. It opens the device when made and closes it
// when gone.
// Opening a device can take a tenth of a second (a sound server that does not answer), so a
// game may have it opened on a thread of its own while the first frames are drawn: the first
// call that needs the device waits for it, and until then nothing can be sounding.
class Audio {
 public:
  // Receives one line for each thing that went wrong outside our control (no device, a clip
  // missing or unreadable) and what was done about it.
  using LogSink = std::function<void(std::string_view)>;

  // Every field has an initialiser, so designated initialisers may leave any of them out.
  struct Def {
    bool open_device = true;   // false: silent from the start (headless runs, tests)
    std::string asset_root{};  // folder that holds "sounds/..."
    LogSink log{};             // may be empty: problems then go unreported
    // Opens the device on a thread of its own (call the Audio from one thread only, and set no
    // SDL hints while it opens); a failure is reported by the next call made on the Audio.
    bool open_in_background = false;
  };

  explicit Audio(Def def);
  ~Audio();
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  void set_log_sink(LogSink log);

  bool has_device() const;
  void set_master_volume(float volume);  // clamped to 0..1
  float master_volume() const { return master_volume_; }
  // The player's two levels under the master volume, each 0..1 (clamped): the music level
  // scales the music at once, the effects level every clip played from now on. The master
  // volume multiplies both, so the sound switch silences everything whatever the levels say.
  void set_music_level(float level);
  void set_effects_level(float level);
  float music_level() const { return music_level_; }
  float effects_level() const { return effects_level_; }
  // What reaches the speakers, 0..1: the music now playing, and a clip played at `volume`.
  float music_output() const;
  float clip_output(float volume) const;
  // Plays a clip (path relative to the asset root) once at `volume` 0..1. A missing clip logs
  // once and stays silent. Returns a channel id, or -1 when nothing plays. Clips are loaded on
  // first use and kept for the Audio's life.
  int play(std::string_view clip, float volume = 1, bool loop = false);
  // Loads a clip ahead of its first play, as play would (a missing clip logs once), so that the
  // frame it first sounds in does not wait for its file: a scene's load does it for the clips
  // the scene plays. Waits for a device still opening, as play does.
  void load(std::string_view clip);
  // Stops what plays on a channel that `play` returned; -1 (nothing played) is ignored. A
  // channel id means its sound only until that sound ends: the channel may then be reused.
  void stop(int channel);
  // Whether a channel that `play` returned is still sounding; always false when silent.
  bool playing(int channel) const;

  // Music: one track at a time, streamed beside the effects and scaled by the master volume
  // like them. A looping track goes round for as long as it plays, from the sample its file's
  // LOOPSTART comment names (0 without one), so an intro can be heard only once. Playing a track
  // starts it from its beginning, replacing whatever track played. A track that is missing or
  // unreadable logs once and stays silent, yet still counts as the one playing: what the game
  // asked to hear is known the same way with or without a device.
  void play_music(std::string_view clip, float volume = 1, bool loop = true);
  // Music asked for while a device opens in the background is started once the device is
  // open (by poll() or the next call that needs the device): neither call waits for it.
  //
  // Stops the music; nothing happens when none plays.
  void stop_music();
  // Once a frame: starts music that waited for a device opened in the background, once it is
  // open. Never waits.
  void poll();
  // The track asked for last and not stopped since ("" when none); a track played once and
  // since finished on the device no longer counts.
  std::string music() const;
  // Where the music track is, in seconds from its beginning, as far as the device has taken it:
  // a looping track comes round from its loop's end to its loop start; a track played once stays
  // at its length exactly once it is over. 0 while nothing is known of it (no device, the device
  // or the track still opening, a missing or unreadable track).
  double music_position() const;
  // The whole track's length in seconds; 0 while unknown, as above.
  double music_length() const;

 private:
  struct Impl;
  // Waits for a device opened in the background and reports how that went.
  void settle() const;

  // Gives the mixer the track's own volume times the music level (the master volume applies on
  // top).
  void apply_music_volume() const;
  // Starts `music_clip_` on the device (silent without one).
  void start_music() const;
  // Reports on the caller's thread what the music's decoder found wrong since the last call.
  void deliver_music_reports() const;
  // A device is being opened in the background and is not open yet.
  bool opening() const;

  std::unique_ptr<Impl> impl_;
  float master_volume_ = 1;
  float music_level_ = 1;
  float effects_level_ = 1;
  std::string music_clip_;
  float music_volume_ = 1;
  bool music_loops_ = true;
};

}  // namespace engine
