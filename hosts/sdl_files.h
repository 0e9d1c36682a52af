// The book's assets read through SDL's file abstraction (SDL_RWops). On a
// desktop it reads the file system; on a tablet SDL reads relative paths
// from the app's own package, so the same book needs no real folder there.
#pragma once

#include "runtime/files.h"

namespace host {

class SdlFiles : public rt::Files {
  public:
    std::optional<std::string> read(const std::filesystem::path& file,
                                    std::string* why = nullptr) const override;
    std::optional<std::uintmax_t> size(const std::filesystem::path& file) const override;
    std::optional<std::string> readRange(const std::filesystem::path& file, std::uint64_t offset,
                                         std::size_t length) const override;
    // SDL 2 lists no folders: the file system's listing here; a package
    // host lists its package (an Android build through its asset manager).
    std::optional<std::vector<std::string>> list(
        const std::filesystem::path& folder) const override;
};

}  // namespace host
