#include "audio/duration_audio.h"

#include <system_error>

#include "audio/mp3.h"

namespace audio {

bool worthLoading(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec) && std::filesystem::file_size(path, ec) > 0 &&
           !ec;
}

DurationAudio::DurationAudio()
    : lengths_([](const std::filesystem::path& p) { return mp3DurationMs(p); }) {}

int DurationAudio::load(const std::filesystem::path& path) {
    if (!worthLoading(path)) return -1;
    if (auto it = ids_.find(path); it != ids_.end()) return it->second;
    const int id = lengths_.add(path);
    ids_.emplace(path, id);
    return id;
}

double DurationAudio::durationMs(int sound) const {
    if (sound < 0 || std::size_t(sound) >= lengths_.size()) return 0;
    return lengths_.get(sound).value_or(0.0);
}

}  // namespace audio
