#include "engine/AudioMusicStream.h"

#include <SDL.h>

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "engine/AudioFormat.h"

namespace engine {

namespace {

// A whole number of frames from a loop comment; nothing when there is none or it is no number.
std::optional<std::int64_t> comment_frames(vorbis_comment* comment, const char* tag) {
  const char* text = vorbis_comment_query(comment, tag, 0);
  if (text == nullptr)
    return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(text, &end, 10);
  if (end == text || *end != '\0' || errno != 0)
    return std::nullopt;
  return value;
}

}  // namespace

struct AudioMusicStream::Vorbis {
  OggVorbis_File file{};
  // Converts a file at another rate to the mix rate; null for a file at the mix rate.
  SDL_AudioStream* resampler = nullptr;
  // Decoded frames on their way into the resampler.
  std::array<float, 2 * 1024> scratch{};

  ~Vorbis() {
    if (resampler != nullptr)
      SDL_FreeAudioStream(resampler);
    ov_clear(&file);
  }
};

AudioMusicStream::AudioMusicStream() = default;
AudioMusicStream::~AudioMusicStream() = default;

bool AudioMusicStream::open(const std::string& path, bool loop, std::string& error,
                            std::string& warning) {
  vorbis_.reset();
  auto vorbis = std::make_unique<Vorbis>();
  if (const int status = ov_fopen(path.c_str(), &vorbis->file); status != 0) {
    // ov_fopen leaves nothing to clear when it fails.
    vorbis->file = OggVorbis_File{};
    error = status == OV_ENOTVORBIS ? "not Ogg Vorbis"
            : status == OV_EREAD    ? "cannot be read"
                                    : "a damaged Ogg Vorbis header";
    return false;
  }
  const vorbis_info* info = ov_info(&vorbis->file, -1);
  const ogg_int64_t total = ov_pcm_total(&vorbis->file, -1);
  if (info == nullptr || info->channels < 1 || info->rate <= 0 || total <= 0) {
    error = "no sound in it";
    return false;
  }
  rate_ = info->rate;
  length_ = total;
  if (rate_ != kMixRate) {
    vorbis->resampler = SDL_NewAudioStream(AUDIO_F32SYS, 2, static_cast<int>(rate_), AUDIO_F32SYS,
                                           kMixChannels, kMixRate);
    if (vorbis->resampler == nullptr) {
      error = std::string("its rate cannot be converted (") + SDL_GetError() + ")";
      return false;
    }
  }

  // The loop region, as the music tools write it; nonsense falls back to the whole file.
  loop_start_ = 0;
  loop_end_ = length_;
  vorbis_comment* comment = ov_comment(&vorbis->file, -1);
  const auto start = comment_frames(comment, "LOOPSTART");
  const auto loop_length = comment_frames(comment, "LOOPLENGTH");
  const auto end = comment_frames(comment, "LOOPEND");
  if (start && *start >= 0 && *start < length_) {
    loop_start_ = *start;
  } else if (start) {
    warning = "LOOPSTART " + std::to_string(*start) + " lies outside its " +
              std::to_string(length_) + " frames; it loops from its beginning";
  }
  std::optional<std::int64_t> asked_end;
  if (loop_length)
    asked_end = loop_start_ + *loop_length;
  else if (end)
    asked_end = *end;
  if (asked_end && *asked_end > loop_start_ && *asked_end <= length_) {
    loop_end_ = *asked_end;
  } else if (asked_end) {
    warning = "its loop ends at " + std::to_string(*asked_end) + ", outside " +
              std::to_string(loop_start_) + " to " + std::to_string(length_) +
              "; it loops to its end";
  }
  vorbis_ = std::move(vorbis);
  loop_ = loop;
  position_ = 0;
  over_ = false;
  return true;
}

int AudioMusicStream::decode(float* out, int frames) {
  int done = 0;
  while (done < frames) {
    float** pcm = nullptr;
    int section = 0;
    const long n = ov_read_float(&vorbis_->file, &pcm, frames - done, &section);
    if (n == OV_HOLE)
      continue;  // a gap in the data: the decoder picks up after it
    if (n <= 0)
      break;
    const vorbis_info* info = ov_info(&vorbis_->file, section);
    const int channels = info != nullptr ? info->channels : 1;
    const float* left = pcm[0];
    const float* right = pcm[channels > 1 ? 1 : 0];
    for (long i = 0; i < n; ++i) {
      out[2 * (done + i)] = left[i];
      out[2 * (done + i) + 1] = right[i];
    }
    done += static_cast<int>(n);
  }
  return done;
}

int AudioMusicStream::read(float* out, int frames) {
  if (!vorbis_)
    return 0;
  // Frames at the file's rate, going round the loop region.
  const auto next = [this](float* to, int wanted) {
    int produced = 0;
    while (produced < wanted && !over_) {
      int limit = wanted - produced;
      if (loop_) {
        if (position_ >= loop_end_) {
          if (ov_pcm_seek(&vorbis_->file, loop_start_) != 0) {
            over_ = true;
            break;
          }
          position_ = loop_start_;
        }
        limit = static_cast<int>(std::min<std::int64_t>(limit, loop_end_ - position_));
      }
      const int n = decode(to + 2 * produced, limit);
      if (n == 0) {
        // The end of the file, or a damaged stretch: a loop comes round from here once it has
        // a region left, anything else is over.
        if (loop_ && position_ > loop_start_) {
          loop_end_ = position_;
          continue;
        }
        over_ = true;
        break;
      }
      produced += n;
      position_ += n;
    }
    return produced;
  };
  if (vorbis_->resampler == nullptr)
    return next(out, frames);

  SDL_AudioStream* resampler = vorbis_->resampler;
  const int wanted_bytes = frames * kMixChannels * static_cast<int>(sizeof(float));
  while (SDL_AudioStreamAvailable(resampler) < wanted_bytes && !over_) {
    const int n = next(vorbis_->scratch.data(), static_cast<int>(vorbis_->scratch.size() / 2));
    if (n > 0)
      SDL_AudioStreamPut(resampler, vorbis_->scratch.data(),
                         n * 2 * static_cast<int>(sizeof(float)));
    if (over_)
      SDL_AudioStreamFlush(resampler);
  }
  const int got = SDL_AudioStreamGet(resampler, out, wanted_bytes);
  return got > 0 ? got / (kMixChannels * static_cast<int>(sizeof(float))) : 0;
}

}  // namespace engine
