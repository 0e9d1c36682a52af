// Reading MP3 files with libmpg123: the exact length of a file, and the whole
// file decoded to 16-bit PCM.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace audio {

// Interleaved signed 16-bit samples at a fixed rate and channel count.
struct Pcm {
    int rate = 0;
    int channels = 0;
    std::vector<std::int16_t> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    double durationMs() const { return rate > 0 ? double(frames()) * 1000.0 / rate : 0.0; }
};

// The length of an MP3 file in ms, from a scan of all its frames (encoder
// delay and padding excluded); nullopt when the file is missing, empty or
// holds no MPEG audio.
std::optional<double> mp3DurationMs(const std::filesystem::path& file);
// The same for a file's bytes, however they were read.
std::optional<double> mp3DurationMsOfBytes(std::string_view bytes);

// The whole file decoded at the given rate and channel count (libmpg123
// duplicates mono and resamples other rates); nullopt when the file is
// missing, empty or holds no MPEG audio. Safe to call from several threads.
std::optional<Pcm> decodeMp3(const std::filesystem::path& file, int rate = 44100, int channels = 2);
std::optional<Pcm> decodeMp3Bytes(std::string_view bytes, int rate = 44100, int channels = 2);

}  // namespace audio
