// The sound outputs a host can give the player.
#pragma once

#include <memory>

#include "runtime/audio_device.h"

namespace audio {

// The desktop output: the machine's audio device through the mixer. When
// no audio output can be opened it says so on standard error and returns
// the headless output, so that sounds still end after their real length.
std::unique_ptr<rt::AudioDevice> makeDesktopAudio();

// The headless output: nothing is heard; each playback lasts its file's
// real length on the player's clock.
std::unique_ptr<rt::AudioDevice> makeHeadlessAudio();

}  // namespace audio
