#include "engine/AudioSource.h"

#include <filesystem>

#include "engine/Audio.h"
#include "engine/World.h"

namespace engine {

void AudioSource::on_started() {
  if (play_on_start)
    play();
}

void AudioSource::on_frame() {
  if (!music) {
    Behaviour::on_frame();
    return;
  }
  if (!started_music_)
    return;
  if (Audio* audio = world().services().find<Audio>())
    audio->poll();
}

int AudioSource::play() {
  ++plays_;
  Audio* audio = world().services().find<Audio>();
  if (music) {
    if (audio != nullptr && !clip.empty())
      audio->play_music(clip, volume, loop);
    started_music_ = true;
    emit_music(true);
    return -1;
  }
  if (audio == nullptr || clip.empty())
    return -1;
  // A looping source owns one voice: playing it again restarts rather than layering copies.
  stop();
  const int channel = audio->play(clip, volume, loop);
  if (loop)
    loop_channel_ = channel;
  return channel;
}

AudioSource::~AudioSource() {
  // Music that goes with its scene ends there, and says so.
  if (music_playing() || loop_channel_ >= 0)
    stop();
}

void AudioSource::stop() {
  Audio* audio = world().services().find<Audio>();
  if (music) {
    if (!music_playing())
      return;
    if (audio != nullptr)
      audio->stop_music();
    started_music_ = false;
    emit_music(false);
    return;
  }
  if (audio != nullptr && loop_channel_ >= 0)
    audio->stop(loop_channel_);
  loop_channel_ = -1;
}

bool AudioSource::music_playing() const {
  if (!music || !started_music_)
    return false;
  // Without a service this source's own word is all there is.
  const Audio* audio = world().services().find<Audio>();
  return audio == nullptr || audio->music() == clip;
}

void AudioSource::emit_music(bool playing) {
  world().emit("music",
               {{"track", std::filesystem::path(clip).stem().string()}, {"playing", playing}});
}

}  // namespace engine
