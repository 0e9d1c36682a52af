// The headless sound output: nothing is heard, and every playback lasts
// exactly its file's length on the player's clock.
#pragma once

#include <filesystem>
#include <map>
#include <optional>

#include "audio/load_queue.h"
#include "runtime/audio_device.h"

namespace audio {

class DurationAudio : public rt::AudioDevice {
  public:
    DurationAudio();

    // -1 when the file is missing or empty. Otherwise the file's length is
    // read on a worker thread; the same file loaded again gets the same id.
    int load(const std::filesystem::path& path) override;
    // The file's real length in ms (waiting for its read if need be); 0 when
    // it holds no MPEG audio, so that its playback ends on the next turn.
    double durationMs(int sound) const override;
    void start(int, int) override {}
    void stop(int) override {}
    void stopAll() override {}
    bool reportsEnds() const override { return false; }

    // Waits until every file loaded so far has been read.
    void waitReady() { lengths_.waitAll(); }

  private:
    mutable LoadQueue<std::optional<double>> lengths_;
    std::map<std::filesystem::path, int> ids_;
};

// True when path names a non-empty file of files.
bool worthLoading(const rt::Files& files, const std::filesystem::path& path);

}  // namespace audio
