// What the player needs of a sound output.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "runtime/files.h"

namespace rt {

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    // Prepares a sound file; returns its id, or -1 when it cannot be used.
    virtual int load(const std::filesystem::path& path) = 0;
    // Length of a prepared sound in ms (0 when unknown or unusable).
    virtual double durationMs(int sound) const = 0;
    // Starts a playback of a prepared sound under the given voice number.
    virtual void start(int sound, int voice) = 0;
    virtual void stop(int voice) = 0;
    virtual void stopAll() = 0;
    // True when the device reports natural ends itself (through the
    // callback); false when the player ends each playback after its length
    // on its own clock.
    virtual bool reportsEnds() const = 0;
    // Lets go of what can be read again from the sound files (low memory);
    // the playbacks sounding now play on.
    virtual void releaseCaches() {}
    // Set by the player: called, from any thread, when a voice ended by itself.
    std::function<void(int voice)> onEnded;
    // Set by the player before the first load: where sound files are read from.
    std::shared_ptr<const Files> files = diskFiles();
};

// No output: every sound lasts a fixed time on the player's clock.
class SilentAudio : public AudioDevice {
  public:
    explicit SilentAudio(double lengthMs = 1000) : length_(lengthMs) {}
    int load(const std::filesystem::path&) override { return 0; }
    double durationMs(int) const override { return length_; }
    void start(int, int) override {}
    void stop(int) override {}
    void stopAll() override {}
    bool reportsEnds() const override { return false; }

  private:
    double length_;
};

}  // namespace rt
