#include "engine/AudioMusicFeed.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/AudioFormat.h"

namespace engine {

namespace {

constexpr int kChunkFrames = 1024;
// The decoder fills the ring and sleeps while a quarter of it plays: the three quarters left
// ride out a quarter of a second of a busy machine.
constexpr auto kRefill =
    std::chrono::microseconds(std::int64_t{1'000'000} * MusicRing::kFrames / 4 / kMixRate);

}  // namespace

AudioMusicFeed::~AudioMusicFeed() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable())
    thread_.join();
}

void AudioMusicFeed::request(std::uint32_t gen, std::string path, std::string clip, bool loop) {
  {
    std::lock_guard lock(mutex_);
    pending_ = Request{gen, std::move(path), std::move(clip), loop};
  }
  wake_.notify_one();
}

void AudioMusicFeed::start_thread() {
  if (!thread_.joinable())
    thread_ = std::thread([this] { run(); });
}

AudioMusicFeed::Track AudioMusicFeed::track() const {
  std::lock_guard lock(mutex_);
  return track_;
}

std::vector<AudioMusicFeed::Report> AudioMusicFeed::take_reports() {
  std::lock_guard lock(mutex_);
  return std::exchange(reports_, {});
}

double AudioMusicFeed::position(const Track& track, const MusicRing::Heard& heard) {
  if (!track.open || track.rate <= 0)
    return 0;
  const auto seconds = [&](std::int64_t frames) {
    return static_cast<double>(frames) / static_cast<double>(track.rate);
  };
  // Exactly the length once over, however the last frames were rounded on their way.
  if (heard.ended)
    return seconds(track.length);
  // The ring counts frames at the mix rate, the track its own.
  const auto rate = static_cast<std::uint64_t>(track.rate);
  std::int64_t at = static_cast<std::int64_t>(heard.frames / kMixRate * rate +
                                              heard.frames % kMixRate * rate / kMixRate);
  if (track.loops && at >= track.loop_end)
    at = track.loop_start + (at - track.loop_start) % (track.loop_end - track.loop_start);
  return seconds(std::min(at, track.length));
}

bool AudioMusicFeed::pump() {
  std::optional<Request> request;
  {
    std::lock_guard lock(mutex_);
    request = std::exchange(pending_, std::nullopt);
  }
  if (request) {
    stream_.reset();
    playing_gen_ = request->gen;
    Track track{.gen = request->gen};
    std::optional<Report> report;
    if (!request->path.empty()) {
      auto stream = std::make_unique<AudioMusicStream>();
      std::string error, warning;
      if (stream->open(request->path, request->loop, error, warning)) {
        track = Track{.gen = request->gen,
                      .open = true,
                      .length = stream->length(),
                      .loop_start = stream->loop_start(),
                      .loop_end = stream->loop_end(),
                      .rate = stream->rate(),
                      .loops = request->loop};
        stream_ = std::move(stream);
        if (!warning.empty())
          report = Report{request->clip, "audio: music track " + request->path + ": " + warning};
      } else {
        report = Report{
            request->clip,
            "audio: cannot read music track " + request->path + " (" + error + "); it stays silent",
            true};
      }
    }
    {
      std::lock_guard lock(mutex_);
      track_ = track;
      if (report)
        reports_.push_back(std::move(*report));
    }
    ring_.begin(playing_gen_);
    if (!stream_)
      ring_.end();
  }
  if (!stream_)
    return false;
  chunk_.resize(2 * kChunkFrames);
  // Stops early once the game asks for something else: those samples would be dropped anyway.
  while (ring_.wanted() == playing_gen_) {
    const std::size_t space = ring_.space();
    if (space == 0)
      return true;
    const int asked = static_cast<int>(std::min<std::size_t>(space, kChunkFrames));
    const int got = stream_->read(chunk_.data(), asked);
    ring_.write(chunk_.data(), static_cast<std::size_t>(got));
    if (got < asked) {
      ring_.end();
      stream_.reset();
      return false;
    }
  }
  return true;
}

void AudioMusicFeed::run() {
  for (;;) {
    const bool busy = pump();
    std::unique_lock lock(mutex_);
    const auto woken = [this] { return quit_ || pending_.has_value(); };
    if (busy)
      wake_.wait_for(lock, kRefill, woken);
    else
      wake_.wait(lock, woken);
    if (quit_)
      break;
  }
  stream_.reset();
  // SDL keeps its error text per thread and frees it only for threads it made itself.
  SDL_TLSCleanup();
}

}  // namespace engine
