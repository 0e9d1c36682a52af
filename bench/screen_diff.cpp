// Compares two folders of screenshots (tools/screens.sh writes them) pixel
// by pixel: for every PNG of the first folder, the pixels of the second
// that differ by more than a tolerance in some channel, and the largest
// difference. Exits 1 when any picture has such pixels (or is missing).
// With DIFF_DIR, each differing picture is written there: the second one,
// its differing pixels in magenta.
//
//   build/release/bench/screen_diff BEFORE_DIR AFTER_DIR [TOLERANCE=3 [DIFF_DIR]]
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: screen_diff BEFORE_DIR AFTER_DIR [TOLERANCE]\n");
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
        cairo_surface_t* a =
            cairo_image_surface_create_from_png((fs::path(argv[1]) / name).c_str());
        cairo_surface_t* b =
            cairo_image_surface_create_from_png((fs::path(argv[2]) / name).c_str());
        const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
        if (cairo_surface_status(b) != CAIRO_STATUS_SUCCESS ||
            cairo_image_surface_get_width(b) != w || cairo_image_surface_get_height(b) != h) {
            std::printf("%-32s missing or of another size\n", name.c_str());
            ++differing;
        } else {
            long over = 0;
            int most = 0;
            const auto* pa = cairo_image_surface_get_data(a);
            cairo_surface_set_mime_data(b, CAIRO_MIME_TYPE_PNG, nullptr, 0, nullptr, nullptr);
            cairo_surface_flush(b);
            auto* pb = cairo_image_surface_get_data(b);
            const int sa = cairo_image_surface_get_stride(a),
                      sb = cairo_image_surface_get_stride(b);
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    int d = 0;
                    for (int c = 0; c < 3; ++c)
                        d = std::max(
                            d, std::abs(int(pa[y * sa + x * 4 + c]) - int(pb[y * sb + x * 4 + c])));
                    most = std::max(most, d);
                    if (d > tolerance) {
                        ++over;
                        if (diffDir) {
                            unsigned char* px = &pb[y * sb + x * 4];
                            px[0] = 255;
                            px[1] = 0;
                            px[2] = 255;
                        }
                    }
                }
            }
            std::printf("%-32s %8ld pixels over %d (%.3f %%), largest difference %d\n",
                        name.c_str(), over, tolerance, 100.0 * double(over) / (double(w) * h),
                        most);
            if (over) ++differing;
            if (over && diffDir) {
                cairo_surface_mark_dirty(b);
                cairo_surface_write_to_png(b, (fs::path(diffDir) / name).c_str());
            }
        }
        cairo_surface_destroy(a);
        cairo_surface_destroy(b);
    }
    std::printf("%d of %zu screenshots differ\n", differing, files.size());
    return differing ? 1 : 0;
}
