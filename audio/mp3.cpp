#include "audio/mp3.h"

#include <mpg123.h>

#include <memory>
#include <mutex>

namespace audio {

namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// A handle on an opened file, quiet and strict: no resync after a broken
// frame, so that a file of some other kind is refused rather than read as
// noise. Null when the file cannot be opened.
Handle open(const std::filesystem::path& file) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    Handle h(mpg123_new(nullptr, &err));
    if (!h) return nullptr;
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_RESYNC, 0);
    if (mpg123_open(h.get(), file.c_str()) != MPG123_OK) return nullptr;
    return h;
}

}  // namespace

std::optional<double> mp3DurationMs(const std::filesystem::path& file) {
    Handle h = open(file);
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

std::optional<Pcm> decodeMp3(const std::filesystem::path& file, int rate, int channels) {
    Handle h = open(file);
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
