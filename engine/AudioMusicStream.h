#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

// One music track decoded from its Ogg Vorbis file as it is played, into interleaved stereo
// floats at the mix rate. A looping track goes round its loop region sample-exactly: from the
// sample its LOOPSTART comment names (0 without one) to LOOPSTART + LOOPLENGTH (or LOOPEND; the
// end of the file without either), so an intro is heard once and a tail after the region never.
// Frames and positions are counted in the file's own frames.
class AudioMusicStream {
 public:
  AudioMusicStream();
  ~AudioMusicStream();
  AudioMusicStream(const AudioMusicStream&) = delete;
  AudioMusicStream& operator=(const AudioMusicStream&) = delete;

  // Opens a track; false, with `error` saying why, when it is not a readable Ogg Vorbis file.
  // Loop comments that make no sense are set right and said in `warning`, the track still opens.
  bool open(const std::string& path, bool loop, std::string& error, std::string& warning);
  // Writes up to `frames` frames into `out` (2 × frames floats) and returns how many: fewer
  // only once a track that does not loop is over (then 0), or when the file turns out damaged
  // midway (the track then ends there).
  int read(float* out, int frames);

  std::int64_t length() const { return length_; }  // frames in the whole file
  std::int64_t loop_start() const { return loop_start_; }
  std::int64_t loop_end() const { return loop_end_; }
  long rate() const { return rate_; }  // the file's frames per second
  bool loops() const { return loop_; }

 private:
  struct Vorbis;
  // Decodes up to `frames` of the file's frames from where it is into `out`, as stereo at the
  // file's rate; 0 at the end of the file or on a damaged stretch.
  int decode(float* out, int frames);

  std::unique_ptr<Vorbis> vorbis_;
  std::int64_t length_ = 0;
  std::int64_t loop_start_ = 0;
  std::int64_t loop_end_ = 0;
  std::int64_t position_ = 0;  // the next frame decode() gives
  long rate_ = 0;
  bool loop_ = false;
  bool over_ = false;
};

}  // namespace engine
