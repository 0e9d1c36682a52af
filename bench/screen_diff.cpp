// Compares two folders of screenshots (tools/screens.sh writes them) pixel
// by pixel: for every PNG of the first folder, the pixels of the second
// that differ by more than a tolerance in some channel, and the largest
// difference. Exits 1 when any picture has such pixels (or is missing).
// With DIFF_DIR, each differing picture is written there: the second one,
// its differing pixels in magenta.
//
//   build/release/bench/screen_diff BEFORE_DIR AFTER_DIR [TOLERANCE=3 [DIFF_DIR]]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "render/png.h"

namespace fs = std::filesystem;

namespace {

std::optional<render::Image> readPng(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    return render::decodePng(bytes);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: screen_diff BEFORE_DIR AFTER_DIR [TOLERANCE [DIFF_DIR]]\n");
        return 2;
    }
    const int tolerance = argc > 3 ? std::atoi(argv[3]) : 3;
    const char* diffDir = argc > 4 ? argv[4] : nullptr;
    if (diffDir) fs::create_directories(diffDir);
    std::set<fs::path> files;
    for (const auto& e : fs::directory_iterator(argv[1]))
        if (e.path().extension() == ".png") files.insert(e.path().filename());
    int differing = 0;
    for (const fs::path& name : files) {
        const std::optional<render::Image> a = readPng(fs::path(argv[1]) / name);
        std::optional<render::Image> b = readPng(fs::path(argv[2]) / name);
        if (!a) {
            std::printf("%-32s unreadable\n", name.c_str());
            ++differing;
            continue;
        }
        if (!b || b->width != a->width || b->height != a->height) {
            std::printf("%-32s missing or of another size\n", name.c_str());
            ++differing;
            continue;
        }
        long over = 0;
        int most = 0;
        for (std::size_t i = 0; i < a->pixels.size(); ++i) {
            int d = 0;
            for (int shift : {16, 8, 0})
                d = std::max(d, std::abs(int((a->pixels[i] >> shift) & 0xff) -
                                         int((b->pixels[i] >> shift) & 0xff)));
            most = std::max(most, d);
            if (d > tolerance) {
                ++over;
                if (diffDir) b->pixels[i] = 0xffff00ffu;
            }
        }
        std::printf("%-32s %8ld pixels over %d (%.3f %%), largest difference %d\n", name.c_str(),
                    over, tolerance, 100.0 * double(over) / (double(a->width) * a->height), most);
        if (over) ++differing;
        if (over && diffDir &&
            !render::writePng(fs::path(diffDir) / name, b->pixels.data(), b->width, b->height,
                              b->width))
            std::printf("%-32s cannot write its differences\n", name.c_str());
    }
    std::printf("%d of %zu screenshots differ\n", differing, files.size());
    return differing ? 1 : 0;
}
