// A row of pixels sampled from a raster through an affine map, bilinearly:
// how a picture scaled or turned on the way (while it moves) is composed.
// Two pixels at a time where the processor has SSE2 (every x86-64), with
// the same results, to the bit, as sampleAt() pixel by pixel, which the
// other processors use.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "render/raster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render {

namespace detail {

// The greatest whole number not above x (for x within int's range).
inline int floorIndex(double x) {
    const int i = int(x);  // towards zero
    return x < i ? i - 1 : i;
}

#if defined(__SSE2__)
// Each 16-bit channel (p * (256 - f) + q * f) >> 8, as lerp() has it: at
// most 255 * 256, so the lanes hold it exactly.
inline __m128i lerp16(__m128i p, __m128i q, unsigned f) {
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(p, _mm_set1_epi16(short(256 - f))),
                                        _mm_mullo_epi16(q, _mm_set1_epi16(short(f)))),
                          8);
}
#endif

// The four texels from (ix, iy) right and down, blended wy / 256 down, then
// wx / 256 across.
inline std::uint32_t bilinear(const Raster& r, int ix, int iy, unsigned wx, unsigned wy) {
    const int w = r.width;
    std::uint32_t t00, t01, t10, t11;
    if (ix >= 0 && iy >= 0 && ix + 1 < w && iy + 1 < r.height) {
        const std::uint32_t* t = &r.pixels[std::size_t(iy) * std::size_t(w) + std::size_t(ix)];
        t00 = t[0];
        t01 = t[1];
        t10 = t[w];
        t11 = t[w + 1];
    } else {
        t00 = texelOrClear(r, ix, iy);
        t01 = texelOrClear(r, ix + 1, iy);
        t10 = texelOrClear(r, ix, iy + 1);
        t11 = texelOrClear(r, ix + 1, iy + 1);
    }
    if ((t00 | t01 | t10 | t11) == 0) return 0;  // clear all round: most of a glow's corners
#if defined(__SSE2__)
    // Both columns down at once, then across.
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(t01), int(t00)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, int(t11), int(t10)), zero);
    const __m128i down = lerp16(top, bottom, wy);
    const __m128i across = lerp16(down, _mm_srli_si128(down, 8), wx);
    return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(across, zero)));
#else
    return lerp(lerp(t00, t10, wy), lerp(t01, t11, wy), wx);
#endif
}

// out[x] = lerp(a[x], b[x], f) for n texels (a or b null: clear).
inline void lerpRows(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b, unsigned f,
                     int n) {
    int x = 0;
#if defined(__SSE2__)
    if (a && b) {
        const __m128i zero = _mm_setzero_si128();
        for (; x + 4 <= n; x += 4) {
            const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
            const __m128i q = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
            const __m128i lo = lerp16(_mm_unpacklo_epi8(p, zero), _mm_unpacklo_epi8(q, zero), f);
            const __m128i hi = lerp16(_mm_unpackhi_epi8(p, zero), _mm_unpackhi_epi8(q, zero), f);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
        }
    }
#endif
    for (; x < n; ++x) out[x] = lerp(a ? a[x] : 0, b ? b[x] : 0, f);
}

}  // namespace detail

// The raster's colour at texel position (u, v), counted from texel centres
// (a pixel centre mapped into the raster, less half a texel): the four
// texels around it blended; clear unless -1 < u < width and -1 < v < height.
inline std::uint32_t sampleAt(const Raster& r, double u, double v) {
    if (!(u > -1 && v > -1 && u < r.width && v < r.height)) return 0;
    const int ix = detail::floorIndex(u), iy = detail::floorIndex(v);
    const unsigned wx = unsigned((u - ix) * 256), wy = unsigned((v - iy) * 256);
    return detail::bilinear(r, ix, iy, wx, wy);
}

// out[i] = sampleAt(r, u0 + i * du, v0 + i * dv) for n pixels. texels
// holds r.width + 2 pixels: where the row does not turn (dv is 0), the two
// texel rows it lies between are blended there once, and each pixel then
// blends two of those.
inline void sampleRow(std::uint32_t* out, const Raster& r, double u0, double v0, double du,
                      double dv, int n, std::uint32_t* texels) {
    if (dv == 0 && n > 0) {
        const int w = r.width;
        if (!(v0 > -1 && v0 < r.height)) {
            std::fill(out, out + n, 0u);
            return;
        }
        const int iy = detail::floorIndex(v0);
        const unsigned wy = unsigned((v0 - iy) * 256);
        // Texels -1 .. w at texels[0 .. w + 1]; those beyond the raster clear.
        const std::uint32_t* top = iy >= 0 ? &r.pixels[std::size_t(iy) * std::size_t(w)] : nullptr;
        const std::uint32_t* bottom =
            iy + 1 < r.height ? &r.pixels[std::size_t(iy + 1) * std::size_t(w)] : nullptr;
        // Only the texels this row reaches.
        const double uEnd = u0 + double(n - 1) * du;
        const double lo = std::max(-1.0, std::floor(std::min(u0, uEnd)));
        const double hi = std::min(double(w - 1), std::floor(std::max(u0, uEnd)) + 1);
        if (lo <= hi) {
            const int from = int(lo) < 0 ? 0 : int(lo), to = int(hi);  // texels inside
            texels[0] = texels[w + 1] = 0;
            if (to >= from)
                detail::lerpRows(texels + 1 + from, top ? top + from : nullptr,
                                 bottom ? bottom + from : nullptr, wy, to - from + 1);
        }
        for (int i = 0; i < n; ++i) {
            const double u = u0 + double(i) * du;
            if (!(u > -1 && u < w)) {
                out[i] = 0;
                continue;
            }
            const int ix = detail::floorIndex(u);
            const unsigned wx = unsigned((u - ix) * 256);
            const std::uint32_t a = texels[ix + 1], b = texels[ix + 2];
            out[i] = (a | b) == 0 ? 0 : lerp(a, b, wx);
        }
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    // The positions, range tests, floors and weights of two pixels at once;
    // each step the same IEEE operation as sampleAt's.
    const __m128d U0 = _mm_set1_pd(u0), V0 = _mm_set1_pd(v0);
    const __m128d dU = _mm_set1_pd(du), dV = _mm_set1_pd(dv);
    const __m128d minus1 = _mm_set1_pd(-1), width = _mm_set1_pd(r.width),
                  height = _mm_set1_pd(r.height), k256 = _mm_set1_pd(256), one = _mm_set1_pd(1);
    for (; i + 2 <= n; i += 2) {
        const __m128d at = _mm_set_pd(double(i + 1), double(i));
        const __m128d u = _mm_add_pd(U0, _mm_mul_pd(at, dU));
        const __m128d v = _mm_add_pd(V0, _mm_mul_pd(at, dV));
        const __m128d inside =
            _mm_and_pd(_mm_and_pd(_mm_cmpgt_pd(u, minus1), _mm_cmpgt_pd(v, minus1)),
                       _mm_and_pd(_mm_cmplt_pd(u, width), _mm_cmplt_pd(v, height)));
        const int mask = _mm_movemask_pd(inside);
        if (mask == 0) {
            out[i] = out[i + 1] = 0;
            continue;
        }
        // Only lanes inside are used: there the truncation is in range.
        const __m128d su = _mm_and_pd(u, inside), sv = _mm_and_pd(v, inside);
        __m128d fu = _mm_cvtepi32_pd(_mm_cvttpd_epi32(su));
        __m128d fv = _mm_cvtepi32_pd(_mm_cvttpd_epi32(sv));
        fu = _mm_sub_pd(fu, _mm_and_pd(_mm_cmplt_pd(su, fu), one));
        fv = _mm_sub_pd(fv, _mm_and_pd(_mm_cmplt_pd(sv, fv), one));
        const __m128i ixy = _mm_unpacklo_epi64(_mm_cvttpd_epi32(fu), _mm_cvttpd_epi32(fv));
        const __m128i wxy =
            _mm_unpacklo_epi64(_mm_cvttpd_epi32(_mm_mul_pd(_mm_sub_pd(su, fu), k256)),
                               _mm_cvttpd_epi32(_mm_mul_pd(_mm_sub_pd(sv, fv), k256)));
        alignas(16) int idx[4], wts[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(idx), ixy);
        _mm_store_si128(reinterpret_cast<__m128i*>(wts), wxy);
        for (int k = 0; k < 2; ++k)
            out[i + k] = (mask >> k) & 1 ? detail::bilinear(r, idx[k], idx[2 + k], unsigned(wts[k]),
                                                            unsigned(wts[2 + k]))
                                         : 0;
    }
#endif
    for (; i < n; ++i) out[i] = sampleAt(r, u0 + double(i) * du, v0 + double(i) * dv);
}

}  // namespace render
