#include "render/blit.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {

// Premultiplied s over d.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    const unsigned a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    return s + scalePixel(d, 255 - a);
}

// A texel of src, transparent outside it.
inline std::uint32_t texel(const Raster& r, int x, int y) {
    if (x < 0 || y < 0 || x >= r.width || y >= r.height) return 0;
    return r.pixels[std::size_t(y) * std::size_t(r.width) + std::size_t(x)];
}

// Bilinear sample at (u, v) in pixel coordinates (pixel centres at .5),
// accumulated into four channel sums weighted by w.
inline void sample(const Raster& r, double u, double v, double w, double (&acc)[4]) {
    const double fx = u - 0.5, fy = v - 0.5;
    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
    const double tx = fx - x0, ty = fy - y0;
    const double wts[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty, tx * ty};
    const std::uint32_t px[4] = {texel(r, x0, y0), texel(r, x0 + 1, y0), texel(r, x0, y0 + 1),
                                 texel(r, x0 + 1, y0 + 1)};
    for (int i = 0; i < 4; ++i) {
        const double k = wts[i] * w;
        if (k == 0 || px[i] == 0) continue;
        acc[0] += k * double(px[i] >> 24);
        acc[1] += k * double((px[i] >> 16) & 0xff);
        acc[2] += k * double((px[i] >> 8) & 0xff);
        acc[3] += k * double(px[i] & 0xff);
    }
}

inline std::uint32_t packed(const double (&acc)[4]) {
    auto ch = [](double v) { return std::uint32_t(std::clamp(std::lround(v), 0l, 255l)); };
    const std::uint32_t a = ch(acc[0]);
    // Premultiplied: no channel above alpha.
    return (a << 24) | (std::min(a, ch(acc[1])) << 16) | (std::min(a, ch(acc[2])) << 8) |
           std::min(a, ch(acc[3]));
}

}  // namespace

void paintRaster(Raster& dst, const Raster& src, const rt::Matrix& srcToDst, double alpha) {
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
        const unsigned a = unsigned(std::lround(alpha * 255));
        for (int y = y0; y < y1; ++y) {
            const std::uint32_t* in =
                &src.pixels[std::size_t(y - int(iy)) * std::size_t(src.width)];
            std::uint32_t* row = &dst.pixels[std::size_t(y) * std::size_t(dst.width)];
            for (int x = x0; x < x1; ++x) {
                const std::uint32_t s = in[x - int(ix)];
                row[x] = over(a == 255 ? s : scalePixel(s, a), row[x]);
            }
        }
        return;
    }
    const rt::Matrix inv = srcToDst.inverted();
    // How many src pixels one dst pixel spans along each axis of dst.
    const double spanX = std::hypot(inv.a, inv.b), spanY = std::hypot(inv.c, inv.d);
    const int nx = std::clamp(int(std::ceil(spanX - 1e-9)), 1, 8);
    const int ny = std::clamp(int(std::ceil(spanY - 1e-9)), 1, 8);
    const double w = alpha / (nx * ny);
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = &dst.pixels[std::size_t(y) * std::size_t(dst.width)];
        for (int x = x0; x < x1; ++x) {
            double acc[4] = {0, 0, 0, 0};
            for (int j = 0; j < ny; ++j) {
                const double py = y + (j + 0.5) / ny;
                for (int i = 0; i < nx; ++i) {
                    const double px = x + (i + 0.5) / nx;
                    const rt::Point p = inv.apply(rt::Point{px, py});
                    sample(src, p.x, p.y, w, acc);
                }
            }
            if (acc[0] <= 0) continue;
            row[x] = over(packed(acc), row[x]);
        }
    }
}

Raster rescaled(const Raster& src, double sx, double sy, int pad) {
    if (src.empty() || !(sx > 0 && sy > 0)) return {};
    const rt::Rect box = src.localRect();
    Raster out;
    const double px0 = std::floor(box.x * sx) - pad, py0 = std::floor(box.y * sy) - pad;
    const double px1 = std::ceil(box.right() * sx) + pad, py1 = std::ceil(box.bottom() * sy) + pad;
    out.width = int(px1 - px0);
    out.height = int(py1 - py0);
    out.pixels.assign(std::size_t(out.width) * std::size_t(out.height), 0u);
    out.originX = px0 / sx;
    out.originY = py0 / sy;
    out.scaleX = sx;
    out.scaleY = sy;
    paintRaster(out, src, out.toPixels() * src.toLocal());
    out.tiles.reset(out.width, out.height);
    out.tiles.classify(out.pixels.data(), out.width, 0, 0, out.width, out.height);
    return out;
}

}  // namespace render
