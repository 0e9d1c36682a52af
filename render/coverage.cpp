#include "render/coverage.h"

#include <algorithm>
#include <cstring>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

namespace render {

void Coverage::reset(int w, int h) {
    width_ = std::max(0, w);
    height_ = std::max(0, h);
    covered_.assign(std::size_t(width_) * std::size_t(height_), 0);
}

void Coverage::addOpaque(const Raster& r, int x, int y) {
    if (r.empty() || !r.tiles.fits(r.width, r.height)) return;
    const Tiles& t = r.tiles;
    for (int row = 0; row < t.rows; ++row) {
        for (int col = 0; col < t.cols; ++col) {
            const std::uint8_t kind = t.kinds[std::size_t(row) * std::size_t(t.cols) + col];
            if (kind == Tiles::Empty) continue;
            // The tile's texels, clipped to the output.
            const int tx0 = col * Tiles::kSize, ty0 = row * Tiles::kSize;
            const int tx1 = std::min(r.width, tx0 + Tiles::kSize);
            const int ty1 = std::min(r.height, ty0 + Tiles::kSize);
            const int ox0 = std::max(0, x + tx0), ox1 = std::min(width_, x + tx1);
            const int oy0 = std::max(0, y + ty0), oy1 = std::min(height_, y + ty1);
            if (ox0 >= ox1 || oy0 >= oy1) continue;
            for (int oy = oy0; oy < oy1; ++oy) {
                std::uint8_t* out = covered_.data() + std::size_t(oy) * std::size_t(width_);
                if (kind == Tiles::Opaque) {
                    std::memset(out + ox0, 1, std::size_t(ox1 - ox0));
                    continue;
                }
                const std::uint32_t* px =
                    r.pixels.data() + std::size_t(oy - y) * std::size_t(r.width);
                for (int ox = ox0; ox < ox1; ++ox)
                    if ((px[ox - x] >> 24) == 255) out[ox] = 1;
            }
        }
    }
}

bool Coverage::covers(const SDL_Rect& box) const {
    const int x0 = std::max(0, box.x), x1 = std::min(width_, box.x + box.w);
    const int y0 = std::max(0, box.y), y1 = std::min(height_, box.y + box.h);
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = covered_.data() + std::size_t(y) * std::size_t(width_);
        if (x0 < x1 && std::memchr(row + x0, 0, std::size_t(x1 - x0))) return false;
    }
    return true;
}

unsigned usableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace render
