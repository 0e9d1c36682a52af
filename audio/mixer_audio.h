// The desktop sound output, through SDL2_mixer.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "audio/load_queue.h"
#include "runtime/audio_device.h"

namespace audio {

// Plays decoded sounds on mixer channels. Every file is decoded once, on
// worker threads, and kept in memory (until low memory lets go of the
// sounds not playing); a play of a sound whose decoding has
// not finished waits for it (or decodes it at once when no worker has
// started on it). Overlapping playbacks never cut each other: when every
// channel is busy the mixer gets twice as many.
//
// Natural ends are reported through onEnded from the audio thread. The
// mixer's finished callback also runs, synchronously, when a channel is
// halted or reused; each channel therefore carries the voice it plays, a
// halt clears it first, and only the end of the channel's current voice
// outside our own mixer calls counts. The callback never calls the mixer.
//
// One MixerAudio can be open at a time (the mixer is a single device).
class MixerAudio : public rt::AudioDevice {
  public:
    struct Settings {
        int rate = 44100;
        int bufferFrames = 512;  // 11.6 ms at 44.1 kHz: a play sounds within that
        int channels = 16;       // mixer channels to begin with
    };

    // Opens the default audio output; null, with the reason in *error, when
    // there is none or another MixerAudio is open.
    static std::unique_ptr<MixerAudio> open(Settings settings, std::string* error = nullptr);
    static std::unique_ptr<MixerAudio> open(std::string* error = nullptr) {
        return open(Settings{}, error);
    }
    struct Opened {  // only open() makes one
      private:
        friend class MixerAudio;
        Opened() = default;
    };
    MixerAudio(Opened, const Settings& settings);
    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    // -1 when the file is missing or empty; otherwise its decoding is
    // queued. The same file loaded again gets the same id.
    int load(const std::filesystem::path& path) override;
    // The decoded length (waiting for the decoding); 0 when undecodable.
    double durationMs(int sound) const override;
    // A sound that cannot be decoded plays as silence: its end is reported
    // at once (the player hears of it on its next turn).
    void start(int sound, int voice) override;
    void stop(int voice) override;
    void stopAll() override;
    bool reportsEnds() const override { return true; }
    // Lets go of every decoded sound that no channel plays; a later play
    // decodes it again.
    void releaseCaches() override;
    // Decoded sounds held in memory now, in bytes.
    std::size_t decodedBytes() const;

    // Waits until every file loaded so far is decoded.
    void waitReady() { decoded_.waitAll(); }
    // Mixer channels allocated now.
    int mixerChannels() const;

  private:
    struct Decoded;
    static void channelFinished(int channel);
    void naturalEnd(int channel);
    int claimChannel(int voice);
    void reportEnd(int voice);

    Settings settings_;
    mutable LoadQueue<std::unique_ptr<Decoded>> decoded_;
    std::map<std::filesystem::path, int> ids_;

    // Shared with the audio thread: the voice each channel plays, 0 for none.
    mutable std::mutex tagMutex_;
    std::vector<int> tags_;
    // The book's thread only: where each voice was started.
    std::unordered_map<int, int> channelOf_;
    std::vector<int> voiceOn_;
    std::vector<int> soundOn_;  // the sound each channel was last started with
};

}  // namespace audio
