#include "engine/AudioSource.h"

#include "engine/Audio.h"
#include "engine/World.h"

namespace engine {

void AudioSource::on_started() {
  if (play_on_start)
    play();
}

int AudioSource::play() {
  ++plays_;
  Audio* audio = world().services().find<Audio>();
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
  if (loop_channel_ >= 0)
    stop();
}

void AudioSource::stop() {
  Audio* audio = world().services().find<Audio>();
  if (audio != nullptr && loop_channel_ >= 0)
    audio->stop(loop_channel_);
  loop_channel_ = -1;
}

}  // namespace engine
