// Fuzz target of the artwork loader: the input is one timeline file of a
// packaged asset (beside the fixture's drawings and text tables), or, when
// it begins with '<', an SVG drawing whose size is read. A file either
// loads, and then its clips are made and played for a few frames, or it is
// refused with an ArtworkError; any other exception or a crash is a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <system_error>

#include "runtime/artwork.h"
#include "runtime/player.h"
#include "runtime/svg_size.h"

namespace fs = std::filesystem;

namespace {

// A folder of this process with the fixture's drawings and text tables
// linked in, made at the first input.
const fs::path& workFolder() {
    static const fs::path folder = [] {
        const fs::path f =
            fs::temp_directory_path() / ("fumbo_fuzz_artwork_" + std::to_string(::getpid()));
        std::error_code ec;
        fs::create_directories(f, ec);
        const fs::path fixture = fs::path(FIXTURE_DIR) / "artwork";
        fs::create_directory_symlink(fixture / "drawings", f / "drawings", ec);
        fs::create_directory_symlink(fixture / "texts", f / "texts", ec);
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    if (size > 0 && data[0] == '<') {
        std::string why;
        if (auto s = rt::readSvgSize(body, &why)) {
            if (!(s->width > 0) || !(s->height > 0)) __builtin_trap();  // a size is positive
        }
        return 0;
    }
    const fs::path file = workFolder() / "asset.json";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(body.data(), std::streamsize(body.size()));
    }
    std::shared_ptr<const rt::Library> lib;
    try {
        lib = rt::loadLibraryFile(file);
    } catch (const rt::ArtworkError&) {
        return 0;  // a clear refusal
    }
    rt::PlayerOptions options;
    options.assetRoot = workFolder();
    rt::Player player(lib, rt::ClassRegistry{}, options);
    player.start();
    player.runFrames(5);
    return 0;
}
