#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/AudioMusicRing.h"
#include "engine/AudioMusicStream.h"

namespace engine {

// The decoding side of the music: a thread of its own opens the track the game asked for,
// decodes it and keeps the mixer's music ring filled, so neither the sound device's callback nor
// a frame ever waits for a file. The game's thread only leaves requests and reads what the
// decoder found out (the track's length and loop, and what went wrong), each under a lock the
// decoder holds only for a moment and never while it reads the file.
class AudioMusicFeed {
 public:
  // What the decoder knows of the track it plays.
  struct Track {
    std::uint32_t gen = 0;  // the request it answers; 0 before the first
    bool open = false;      // false: silence (none asked for, or it could not be read)
    std::int64_t length = 0, loop_start = 0, loop_end = 0;  // in the file's frames
    long rate = 0;
    bool loops = false;
  };
  // Something that went wrong with a track, to be reported on the game's thread.
  struct Report {
    std::string clip;
    std::string line;
    bool unreadable = false;  // the track cannot be played at all (not merely a bad loop)
  };

  explicit AudioMusicFeed(MusicRing& ring) : ring_(ring) {}
  ~AudioMusicFeed();
  AudioMusicFeed(const AudioMusicFeed&) = delete;
  AudioMusicFeed& operator=(const AudioMusicFeed&) = delete;

  // --- The game's thread.

  // Plays the file at `path` as the ring's generation `gen` (from MusicRing::ask()), replacing
  // whatever played; an empty path plays silence. `clip` names it in reports.
  void request(std::uint32_t gen, std::string path, std::string clip, bool loop);
  // Starts the decoding thread, once; until then nothing is decoded (see pump()).
  void start_thread();
  Track track() const;
  std::vector<Report> take_reports();
  // Where a track is, in seconds, once the mixer took `heard` of it (see Audio::music_position).
  static double position(const Track& track, const MusicRing::Heard& heard);

  // --- The decoder's thread (tests call it themselves, without the thread).

  // One round of decoding: takes up the latest request, then fills the ring until it is full or
  // the track is over. Returns whether a track is still being decoded.
  bool pump();

 private:
  struct Request {
    std::uint32_t gen = 0;
    std::string path, clip;
    bool loop = false;
  };
  void run();

  MusicRing& ring_;
  mutable std::mutex mutex_;
  // Guarded by mutex_.
  std::condition_variable wake_;
  std::optional<Request> pending_;
  Track track_;
  std::vector<Report> reports_;
  bool quit_ = false;
  // The decoder's own.
  std::unique_ptr<AudioMusicStream> stream_;
  std::uint32_t playing_gen_ = 0;
  std::vector<float> chunk_;
  std::thread thread_;
};

}  // namespace engine
