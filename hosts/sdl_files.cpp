/*
 * Opens the file afresh through SDL_RWops for each read, size or range call and closes it on
 * return, so no handle is kept between calls. Failure is an empty optional, which leaves an empty
 * string free to mean a file or range with nothing in it. A stream that cannot tell its size can
 * still be read, but size() then has no answer. Listing bypasses SDL and asks the disk.
 */
#include "hosts/sdl_files.h"

#include <SDL.h>

#include <algorithm>
#include <memory>

namespace host {

namespace {

struct RwCloser {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using Rw = std::unique_ptr<SDL_RWops, RwCloser>;

// Read in pieces of this many bytes when the stream cannot tell its size.
constexpr std::size_t kPieceBytes = 64 * 1024;

}  // namespace

std::optional<std::string> SdlFiles::read(const std::filesystem::path& file,
                                          std::string* why) const {
    auto fail = [&](std::string text) -> std::optional<std::string> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    Rw rw(SDL_RWFromFile(file.c_str(), "rb"));
    if (!rw) return fail(SDL_GetError());
    std::string data;
    const Sint64 known = SDL_RWsize(rw.get());
    if (known >= 0) data.reserve(std::size_t(known));
    std::size_t at = 0;
    for (;;) {
        // Room for a full piece is made before every read: 70000 bytes take two passes, 65536 and
        // then 4464, and the short one ends the loop.
        data.resize(at + kPieceBytes);
        const std::size_t got = SDL_RWread(rw.get(), data.data() + at, 1, kPieceBytes);
        at += got;
        if (got < kPieceBytes) break;
    }
    data.resize(at);
    // A failed read ends the loop just as the end of the file does; comparing with the announced
    // size tells them apart.
    if (known >= 0 && at != std::size_t(known)) return fail("cannot read " + file.string());
    return data;
}

std::optional<std::uintmax_t> SdlFiles::size(const std::filesystem::path& file) const {
    // A folder opens too on some systems: only what reads as a file counts.
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) return std::nullopt;
    Rw rw(SDL_RWFromFile(file.c_str(), "rb"));
    if (!rw) return std::nullopt;
    const Sint64 bytes = SDL_RWsize(rw.get());
    if (bytes < 0) return std::nullopt;
    return std::uintmax_t(bytes);
}

std::optional<std::string> SdlFiles::readRange(const std::filesystem::path& file,
                                               std::uint64_t offset, std::size_t length) const {
    Rw rw(SDL_RWFromFile(file.c_str(), "rb"));
    if (!rw) return std::nullopt;
    const Sint64 bytes = SDL_RWsize(rw.get());
    if (bytes < 0) return rt::Files::readRange(file, offset, length);
    if (offset >= std::uint64_t(bytes)) return std::string();
    // Clipped to the end of the file: 10 bytes asked at offset 95 of 100 give 5.
    length = std::size_t(std::min<std::uint64_t>(length, std::uint64_t(bytes) - offset));
    if (SDL_RWseek(rw.get(), Sint64(offset), RW_SEEK_SET) < 0) return std::nullopt;
    std::string data(length, '\0');
    std::size_t at = 0;
    while (at < length) {
        const std::size_t got = SDL_RWread(rw.get(), data.data() + at, 1, length - at);
        if (got == 0) return std::nullopt;
        at += got;
    }
    return data;
}

std::optional<std::vector<std::string>> SdlFiles::list(const std::filesystem::path& folder) const {
    return rt::DiskFiles().list(folder);
}

}  // namespace host
