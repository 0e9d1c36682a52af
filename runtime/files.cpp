/*
 * Reads whole files, byte ranges, sizes and folder listings from the local file system. Failures
 * come back as nullopt rather than exceptions from the file system calls, which all use error
 * codes or stream state. No state is kept between calls: each one opens or queries the path
 * afresh, and one shared instance serves every caller.
 */
#include "runtime/files.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace rt {

namespace fs = std::filesystem;

std::optional<std::string> DiskFiles::read(const fs::path& file, std::string* why) const {
    auto fail = [&](std::string text) -> std::optional<std::string> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return fail("no file " + file.string());
    const std::uintmax_t bytes = fs::file_size(file, ec);
    if (ec) return fail(ec.message());
    std::ifstream in(file, std::ios::binary);
    std::string data(static_cast<std::size_t>(bytes), '\0');
    // A short read sets the fail state, so a file that shrank after its size was taken is refused
    // instead of returned with trailing zero bytes.
    if (!in || !in.read(data.data(), static_cast<std::streamsize>(bytes)))
        return fail("cannot read " + file.string());
    return data;
}

std::optional<std::string> Files::readRange(const fs::path& file, std::uint64_t offset,
                                            std::size_t length) const {
    auto all = read(file);
    if (!all) return std::nullopt;
    // An offset at or past the end is an empty result, not a failure; substr would throw for an
    // offset beyond the size.
    if (offset >= all->size()) return std::string();
    return all->substr(std::size_t(offset), length);
}

std::optional<std::string> DiskFiles::readRange(const fs::path& file, std::uint64_t offset,
                                                std::size_t length) const {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    in.seekg(0, std::ios::end);
    const std::uint64_t bytes = std::uint64_t(in.tellg());
    if (!in) return std::nullopt;
    if (offset >= bytes) return std::string();
    // The check above keeps the subtraction from wrapping. With 100 bytes, offset 90 and length
    // 20, this reads 10.
    length = std::size_t(std::min<std::uint64_t>(length, bytes - offset));
    std::string data(length, '\0');
    in.seekg(std::streamoff(offset));
    if (!in.read(data.data(), std::streamsize(length))) return std::nullopt;
    return data;
}

std::optional<std::uintmax_t> DiskFiles::size(const fs::path& file) const {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return std::nullopt;
    const std::uintmax_t bytes = fs::file_size(file, ec);
    if (ec) return std::nullopt;
    return bytes;
}

std::optional<std::vector<std::string>> DiskFiles::list(const fs::path& folder) const {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate code, so an entry whose type cannot be read is skipped without ending the
        // loop.
        std::error_code typeEc;
        if (it->is_regular_file(typeEc)) names.push_back(it->path().filename().string());
    }
    // An iteration error discards the names gathered so far, so a partial list is never taken for
    // a full one.
    if (ec) return std::nullopt;
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

const std::shared_ptr<const Files>& diskFiles() {
    static const std::shared_ptr<const Files> disk = std::make_shared<DiskFiles>();
    return disk;
}

}  // namespace rt
