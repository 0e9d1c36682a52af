/*
 * Picks the mixer output or falls back to the silent one, so a caller never gets null.
 */
#include "audio/devices.h"

#include <iostream>
#include <string>

#include "audio/duration_audio.h"
#include "audio/mixer_audio.h"

namespace audio {

std::unique_ptr<rt::AudioDevice> makeDesktopAudio() {
    std::string why;
    // A null mixer has left its reason in why.
    if (auto mixer = MixerAudio::open(&why)) return mixer;
    std::cerr << "fumbo: no sound output (" << why << "); playing silently\n";
    return makeHeadlessAudio();
}

std::unique_ptr<rt::AudioDevice> makeHeadlessAudio() {
    return std::make_unique<DurationAudio>();
}

}  // namespace audio
