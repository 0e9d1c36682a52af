/*
 * Gives sounds their lengths without playing them: load queues a file once, a worker measures it,
 * and durationMs collects the result by id.
 */
#include "audio/duration_audio.h"

#include "audio/mp3.h"

namespace audio {

bool worthLoading(const rt::Files& files, const std::filesystem::path& path) {
    const auto size = files.size(path);
    return size && *size > 0;
}

DurationAudio::DurationAudio()
    : lengths_([this](const std::filesystem::path& p) -> std::optional<double> {
          // May run on a worker or on the thread calling durationMs.
          const auto bytes = files->read(p);
          if (!bytes) return std::nullopt;
          return mp3DurationMsOfBytes(*bytes);
      }) {}

int DurationAudio::load(const std::filesystem::path& path) {
    if (!worthLoading(*files, path)) return -1;
    if (auto it = ids_.find(path); it != ids_.end()) return it->second;
    const int id = lengths_.add(path);
    ids_.emplace(path, id);
    return id;
}

double DurationAudio::durationMs(int sound) const {
    // The -1 of a failed load ends here, before the cast could make it huge.
    if (sound < 0 || std::size_t(sound) >= lengths_.size()) return 0;
    return lengths_.get(sound).value_or(0.0);
}

}  // namespace audio
