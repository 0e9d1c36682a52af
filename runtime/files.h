// Where the book's assets are read from. The plain file system is the
// default; a host gives its own (a tablet app reads them from its package),
// so nothing here assumes a real or writable folder. Paths are the book's
// own (the asset root joined with a relative path). Thread-safe: sounds and
// drawings are read from worker threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class Files {
  public:
    virtual ~Files() = default;
    // The whole file; nullopt, with the reason in *why, when it cannot be read.
    virtual std::optional<std::string> read(const std::filesystem::path& file,
                                            std::string* why = nullptr) const = 0;
    // A file's size in bytes; nullopt when there is no such file.
    virtual std::optional<std::uintmax_t> size(const std::filesystem::path& file) const = 0;
    // Up to length bytes from offset (fewer at the file's end); nullopt when
    // the file cannot be read. Stores that can seek override it; this one
    // reads the whole file.
    virtual std::optional<std::string> readRange(const std::filesystem::path& file,
                                                 std::uint64_t offset, std::size_t length) const;
    // The names of the files directly in a folder, in name order; nullopt
    // when there is no such folder.
    virtual std::optional<std::vector<std::string>> list(
        const std::filesystem::path& folder) const = 0;
};

// The plain file system.
class DiskFiles : public Files {
  public:
    std::optional<std::string> read(const std::filesystem::path& file,
                                    std::string* why = nullptr) const override;
    std::optional<std::uintmax_t> size(const std::filesystem::path& file) const override;
    std::optional<std::string> readRange(const std::filesystem::path& file, std::uint64_t offset,
                                         std::size_t length) const override;
    std::optional<std::vector<std::string>> list(
        const std::filesystem::path& folder) const override;
};

// One plain file system for everyone who is given no other.
const std::shared_ptr<const Files>& diskFiles();

}  // namespace rt
