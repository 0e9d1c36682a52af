/*
 * Paints one raster over another by the cheapest of three ways the matrix allows. Whole-pixel
 * moves go row by row through overRow() or overRowFaded(), and whole-pixel mirrors copy pixels in
 * reverse. Any other map is walked from the destination: each pixel is taken back through the
 * inverse matrix and sampled bilinearly, with several samples averaged when the source shrinks.
 * rescaled() builds an empty raster at the new scale and fills it through the same painter.
 */
#include "render/blit.h"

#include <algorithm>
#include <cmath>

#include "render/blend_row.h"

namespace render {

namespace {

// The bilinear sample at (u, v) in pixel coordinates (texel centres at .5).
inline std::uint32_t bilinear(const Raster& r, double u, double v) {
    // Shifted by half a texel so that whole numbers fall on texel centres: u = 2.75 gives fx =
    // 2.25, texels 2 and 3, and a weight of 64 out of 256 for the second.
    const double fx = u - 0.5, fy = v - 0.5;
    const double x0f = std::floor(fx), y0f = std::floor(fy);
    // -1 is still let in, because its right or lower neighbour is texel 0; this gives edges a soft
    // rim. Testing before the conversion also keeps far-off values out of int.
    if (x0f < -1 || y0f < -1 || x0f >= r.width || y0f >= r.height) return 0;
    const int x0 = int(x0f), y0 = int(y0f);
    const unsigned wx = unsigned((fx - x0f) * 256 + 0.5), wy = unsigned((fy - y0f) * 256 + 0.5);
    return lerp(lerp(texelOrClear(r, x0, y0), texelOrClear(r, x0 + 1, y0), wx),
                lerp(texelOrClear(r, x0, y0 + 1), texelOrClear(r, x0 + 1, y0 + 1), wx), wy);
}

}  // namespace

void paintRaster(Raster& dst, const Raster& src, const rt::Matrix& srcToDst, double alpha) {
    // Written as a negation so that a NaN alpha is turned away too.
    if (dst.empty() || src.empty() || !(alpha > 0)) return;
    alpha = std::min(1.0, alpha);
    const rt::Rect box = srcToDst.apply(rt::Rect{0, 0, double(src.width), double(src.height)});
    const int x0 = std::clamp(int(std::floor(box.x)), 0, dst.width);
    const int y0 = std::clamp(int(std::floor(box.y)), 0, dst.height);
    const int x1 = std::clamp(int(std::ceil(box.right())), 0, dst.width);
    const int y1 = std::clamp(int(std::ceil(box.bottom())), 0, dst.height);
    if (x0 >= x1 || y0 >= y1) return;
    // A whole-pixel move: a plain copy, one pixel to a pixel.
    const double ix = std::round(srcToDst.tx), iy = std::round(srcToDst.ty);
    if (srcToDst.a == 1 && srcToDst.d == 1 && srcToDst.b == 0 && srcToDst.c == 0 &&
        std::abs(srcToDst.tx - ix) < 1e-6 && std::abs(srcToDst.ty - iy) < 1e-6) {
        // Opacity in 255ths: 0.5 gives 127.5, rounded to 128. At 255 the scaling step is skipped.
        const unsigned a = unsigned(std::lround(alpha * 255));
        for (int y = y0; y < y1; ++y) {
            const std::uint32_t* in =
                &src.pixels[std::size_t(y - int(iy)) * std::size_t(src.width)];
            std::uint32_t* row = &dst.pixels[std::size_t(y) * std::size_t(dst.width)];
            if (a == 255)
                overRow(row + x0, in + (x0 - int(ix)), x1 - x0);
            else
                overRowFaded(row + x0, in + (x0 - int(ix)), x1 - x0, a);
        }
        return;
    }
    // A mirror by whole pixels (a character facing the other way): each
    // pixel lands on one pixel, copied in reverse order.
    auto unit = [](double v) { return std::abs(std::abs(v) - 1) < 1e-9; };
    const bool flipX = srcToDst.a < 0, flipY = srcToDst.d < 0;
    if ((flipX || flipY) && unit(srcToDst.a) && unit(srcToDst.d) && srcToDst.b == 0 &&
        srcToDst.c == 0 && std::abs(srcToDst.tx - ix) < 1e-6 && std::abs(srcToDst.ty - iy) < 1e-6) {
        const unsigned a = unsigned(std::lround(alpha * 255));
        // The output pixels the source covers, from its whole-pixel corner.
        const int ox = flipX ? int(ix) - src.width : int(ix);
        // With a flip the translation marks the far edge, so the corner lies one source height
        // before it: iy = 30 and height 10 cover rows 20 to 29.
        const int oy = flipY ? int(iy) - src.height : int(iy);
        const int fx0 = std::max(0, ox), fx1 = std::min(dst.width, ox + src.width);
        const int fy0 = std::max(0, oy), fy1 = std::min(dst.height, oy + src.height);
        for (int y = fy0; y < fy1; ++y) {
            // In that example row 29 reads source row 0 and row 20 reads row 9. The clipping above
            // keeps these indices inside src.
            const int sy = flipY ? int(iy) - y - 1 : y - int(iy);
            const std::uint32_t* in = &src.pixels[std::size_t(sy) * std::size_t(src.width)];
            std::uint32_t* row = &dst.pixels[std::size_t(y) * std::size_t(dst.width)];
            for (int x = fx0; x < fx1; ++x) {
                std::uint32_t px = in[flipX ? int(ix) - x - 1 : x - int(ix)];
                if (px == 0) continue;
                if (a != 255) px = scalePixel(px, a);
                row[x] = over(px, row[x]);
            }
        }
        return;
    }
    const rt::Matrix inv = srcToDst.inverted();
    // How many src pixels one dst pixel spans along each axis of dst: from
    // two on, that many samples a pixel along it (fewer would skip texels).
    const double spanX = std::hypot(inv.a, inv.b), spanY = std::hypot(inv.c, inv.d);
    // The tiny addition lets a span of 2 that came out just below it still count as 2. Shrinking
    // to 0.4 spans 2.5 texels and takes 2 samples; the cap of 8 limits a pixel to 64.
    const int nx = std::clamp(int(std::floor(spanX + 1e-9)), 1, 8);
    const int ny = std::clamp(int(std::floor(spanY + 1e-9)), 1, 8);
    const unsigned a = unsigned(std::lround(alpha * 255));
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = &dst.pixels[std::size_t(y) * std::size_t(dst.width)];
        for (int x = x0; x < x1; ++x) {
            std::uint32_t sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < ny; ++j) {
                // Samples sit at the centres of equal parts: two fall at 0.25 and 0.75, a single
                // one at the pixel's centre.
                const double py = y + (j + 0.5) / ny;
                for (int i = 0; i < nx; ++i) {
                    const rt::Point p = inv.apply(rt::Point{x + (i + 0.5) / nx, py});
                    const std::uint32_t px = bilinear(src, p.x, p.y);
                    // The channels are premultiplied, so they can be summed as they are: clear
                    // samples add no colour and edges do not darken.
                    sum[0] += px >> 24;
                    sum[1] += (px >> 16) & 0xff;
                    sum[2] += (px >> 8) & 0xff;
                    sum[3] += px & 0xff;
                }
            }
            if (sum[0] == 0) continue;
            const unsigned n = unsigned(nx * ny);
            // Adding n / 2 rounds to nearest: a sum of 7 over 4 samples gives 9 / 4 = 2, not 1.
            std::uint32_t px = ((sum[0] + n / 2) / n) << 24 | ((sum[1] + n / 2) / n) << 16 |
                               ((sum[2] + n / 2) / n) << 8 | ((sum[3] + n / 2) / n);
            if (a != 255) px = scalePixel(px, a);
            row[x] = over(px, row[x]);
        }
    }
}

Raster rescaled(const Raster& src, double sx, double sy, int pad) {
    if (src.empty() || !(sx > 0 && sy > 0)) return {};
    const rt::Rect box = src.localRect();
    Raster out;
    // Rounded outwards before the margin is added, so no part is cut off: a box from 0 to 10.3 at
    // scale 2 with pad 1 runs from -1 to 22, 23 pixels.
    const double px0 = std::floor(box.x * sx) - pad, py0 = std::floor(box.y * sy) - pad;
    const double px1 = std::ceil(box.right() * sx) + pad, py1 = std::ceil(box.bottom() * sy) + pad;
    out.width = int(px1 - px0);
    out.height = int(py1 - py0);
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height), 0u);
    // Back in object units, taken from the rounded corner so that the pixel grid and the object's
    // coordinates agree.
    out.originX = px0 / sx;
    out.originY = py0 / sy;
    out.scaleX = sx;
    out.scaleY = sy;
    // Source pixels go to object units, then to the new pixels. Size, origin and scale must be set
    // by now, and the pixels cleared, since painting blends over them.
    paintRaster(out, src, out.toPixels() * src.toLocal());
    // The tiles are classified from the finished pixels, so this has to follow the painting.
    out.tiles.reset(out.width, out.height);
    out.tiles.classify(out.pixels.data(), out.width, 0, 0, out.width, out.height);
    return out;
}

}  // namespace render
