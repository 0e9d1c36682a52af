#include "audio/mp3.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

#include "runtime/files.h"

namespace audio {

namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// A file's bytes as libmpg123 reads them: in place, with seeking (which
// the scan of every frame needs).
struct Memory {
    std::string_view bytes;
    std::size_t at = 0;

    static mpg123_ssize_t read(void* self, void* out, std::size_t n) {
        auto* m = static_cast<Memory*>(self);
        n = std::min(n, m->bytes.size() - m->at);
        std::memcpy(out, m->bytes.data() + m->at, n);
        m->at += n;
        return mpg123_ssize_t(n);
    }
    static off_t seek(void* self, off_t offset, int whence) {
        auto* m = static_cast<Memory*>(self);
        const off_t base = whence == SEEK_SET   ? 0
                           : whence == SEEK_CUR ? off_t(m->at)
                                                : off_t(m->bytes.size());
        const off_t to = base + offset;
        if (to < 0 || to > off_t(m->bytes.size())) return -1;
        m->at = std::size_t(to);
        return to;
    }
};

// A handle reading the bytes, quiet and strict: no resync after a broken
// frame, so that a file of some other kind is refused rather than read as
// noise. Null when they cannot be opened. The bytes and memory must outlive it.
Handle open(Memory& memory) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    Handle h(mpg123_new(nullptr, &err));
    if (!h) return nullptr;
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_RESYNC, 0);
    if (mpg123_replace_reader_handle(h.get(), &Memory::read, &Memory::seek, nullptr) != MPG123_OK ||
        mpg123_open_handle(h.get(), &memory) != MPG123_OK)
        return nullptr;
    return h;
}

}  // namespace

std::optional<double> mp3DurationMs(const std::filesystem::path& file) {
    const auto bytes = rt::diskFiles()->read(file);
    if (!bytes) return std::nullopt;
    return mp3DurationMsOfBytes(*bytes);
}

std::optional<Pcm> decodeMp3(const std::filesystem::path& file, int rate, int channels) {
    const auto bytes = rt::diskFiles()->read(file);
    if (!bytes) return std::nullopt;
    return decodeMp3Bytes(*bytes, rate, channels);
}

std::optional<double> mp3DurationMsOfBytes(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    Memory memory{bytes};
    Handle h = open(memory);
    if (!h) return std::nullopt;
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK || rate <= 0)
        return std::nullopt;
    if (mpg123_scan(h.get()) != MPG123_OK) return std::nullopt;
    const off_t frames = mpg123_length(h.get());
    if (frames <= 0) return std::nullopt;
    return double(frames) * 1000.0 / double(rate);
}

std::optional<Pcm> decodeMp3Bytes(std::string_view bytes, int rate, int channels) {
    if (bytes.empty()) return std::nullopt;
    Memory memory{bytes};
    Handle h = open(memory);
    if (!h) return std::nullopt;
    const int layout = channels == 1 ? MPG123_MONO : MPG123_STEREO;
    if (mpg123_format_none(h.get()) != MPG123_OK ||
        mpg123_format(h.get(), rate, layout, MPG123_ENC_SIGNED_16) != MPG123_OK)
        return std::nullopt;

    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    // The length known from the header (or an estimate) saves regrowing.
    if (const off_t guess = mpg123_length(h.get()); guess > 0)
        pcm.samples.reserve(std::size_t(guess) * channels);

    std::vector<unsigned char> buffer(mpg123_outblock(h.get()));
    for (;;) {
        std::size_t done = 0;
        const int rc = mpg123_read(h.get(), buffer.data(), buffer.size(), &done);
        const auto* in = reinterpret_cast<const std::int16_t*>(buffer.data());
        pcm.samples.insert(pcm.samples.end(), in, in + done / sizeof(std::int16_t));
        if (rc == MPG123_DONE) break;
        if (rc == MPG123_NEW_FORMAT || rc == MPG123_OK) continue;
        return std::nullopt;  // a broken stream
    }
    if (pcm.frames() == 0) return std::nullopt;
    return pcm;
}

}  // namespace audio
