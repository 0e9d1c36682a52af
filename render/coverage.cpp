/*
 * Keeps one byte per pixel of a watched area, set once something fully opaque lies over it, and
 * answers whether a box is hidden. reset() must come first, since it sizes and clears the bytes;
 * addOpaque() then only sets them, so rasters may be added in any order. covers() and coversWith()
 * scan row by row and stop at the first bare pixel. usableCores() shares none of this state.
 */
#include "render/coverage.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <utility>

#ifdef __linux__
#include <sched.h>
#endif

namespace render {

void Coverage::reset(const SDL_Rect& area) {
    area_ = {area.x, area.y, std::max(0, area.w), std::max(0, area.h)};
    covered_.assign(std::size_t(area_.w) * std::size_t(area_.h), 0);
}

void Coverage::addOpaque(const Raster& r, int x, int y) {
    // A raster whose tiles do not fit its size adds nothing: a look beneath it is at worst drawn
    // needlessly.
    if (r.empty() || !r.tiles.fits(r.width, r.height)) return;
    // The raster's part within the area, in texels, and the tiles it meets.
    const int ax1 = area_.x + area_.w, ay1 = area_.y + area_.h;
    // With the area starting at 100 and the raster at 80, texels from 20 on count, and texel 20
    // lands on byte 80 + 20 - 100 = 0 of its row.
    const int tx0 = std::max(0, area_.x - x), ty0 = std::max(0, area_.y - y);
    const int tx1 = std::min(r.width, ax1 - x), ty1 = std::min(r.height, ay1 - y);
    if (tx0 >= tx1 || ty0 >= ty1) return;
    const Tiles& t = r.tiles;
    // The ends are exclusive, hence the - 1: a part ending exactly on a tile's edge must not reach
    // into the next tile, which may not exist.
    for (int row = ty0 / Tiles::kSize; row <= (ty1 - 1) / Tiles::kSize; ++row) {
        for (int col = tx0 / Tiles::kSize; col <= (tx1 - 1) / Tiles::kSize; ++col) {
            const std::uint8_t kind = t.kinds[std::size_t(row) * std::size_t(t.cols) + col];
            if (kind == Tiles::Empty) continue;
            const int cx0 = std::max(tx0, col * Tiles::kSize);
            const int cx1 = std::min(tx1, (col + 1) * Tiles::kSize);
            const int cy0 = std::max(ty0, row * Tiles::kSize);
            const int cy1 = std::min(ty1, (row + 1) * Tiles::kSize);
            for (int ty = cy0; ty < cy1; ++ty) {
                std::uint8_t* out = covered_.data() +
                                    std::size_t(y + ty - area_.y) * std::size_t(area_.w) +
                                    std::size_t(x + cx0 - area_.x);
                if (kind == Tiles::Opaque) {
                    std::memset(out, 1, std::size_t(cx1 - cx0));
                    continue;
                }
                // Alpha is the top byte, and 254 is not enough. The OR below keeps what an earlier
                // raster covered where this one is see-through.
                const std::uint32_t* px =
                    r.pixels.data() + std::size_t(ty) * std::size_t(r.width) + cx0;
                // Every byte written (no branch), so that the loop runs
                // many pixels at a time.
                for (int i = 0; i < cx1 - cx0; ++i)
                    out[i] = std::uint8_t(out[i] | ((px[i] >> 24) == 255));
            }
        }
    }
}

bool Coverage::covers(const SDL_Rect& box) const {
    const int x0 = std::max(area_.x, box.x), x1 = std::min(area_.x + area_.w, box.x + box.w);
    const int y0 = std::max(area_.y, box.y), y1 = std::min(area_.y + area_.h, box.y + box.h);
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = covered_.data() + std::size_t(y - area_.y) * std::size_t(area_.w);
        // An empty span is skipped, as a negative width would turn into a huge size_t. A box
        // wholly outside the area thus counts as covered.
        if (x0 < x1 && std::memchr(row + (x0 - area_.x), 0, std::size_t(x1 - x0))) return false;
    }
    return true;
}

bool Coverage::coversWith(const SDL_Rect& box, const std::vector<SDL_Rect>& maybe) const {
    const int x0 = std::max(area_.x, box.x), x1 = std::min(area_.x + area_.w, box.x + box.w);
    const int y0 = std::max(area_.y, box.y), y1 = std::min(area_.y + area_.h, box.y + box.h);
    std::vector<std::pair<int, int>> spans;  // the rectangles' on one row, left to right
    for (int y = y0; y < y1; ++y) {
        spans.clear();
        for (const SDL_Rect& m : maybe)
            if (y >= m.y && y < m.y + m.h && m.w > 0) spans.emplace_back(m.x, m.x + m.w);
        std::sort(spans.begin(), spans.end());
        const std::uint8_t* row = covered_.data() + std::size_t(y - area_.y) * std::size_t(area_.w);
        // The pixels of the row outside every rectangle must be covered.
        auto coveredFrom = [&](int from, int to) {
            return from >= to || !std::memchr(row + (from - area_.x), 0, std::size_t(to - from));
        };
        int x = x0;
        for (const auto& [from, to] : spans) {
            if (!coveredFrom(x, std::min(from, x1))) return false;
            // Rectangles may overlap or nest: after one from 0 to 10, one from 2 to 5 must not
            // pull x back.
            x = std::max(x, to);
            if (x >= x1) break;
        }
        if (!coveredFrom(x, x1)) return false;
    }
    return true;
}

unsigned usableCores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
#endif
    // Also reached when the affinity call fails; hardware_concurrency() may return 0 for an
    // unknown count.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace render
