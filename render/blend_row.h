// A row of premultiplied pixels painted over another, one texel to a pixel:
// what nearly every quad of a frame is. Four pixels at a time where the
// processor has SSE2 (every x86-64), with the same results, to the bit, as
// over() and scalePixel() pixel by pixel, which the other processors use.
#pragma once

#include <cstdint>

#include "render/raster.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace render {

#if defined(__SSE2__)
namespace detail {

// Every 16-bit channel of x (0..255 each) times m (0..255 each) / 255, rounded.
inline __m128i scale16(__m128i x, __m128i m) {
    const __m128i t = _mm_add_epi16(_mm_mullo_epi16(x, m), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Four pixels times a per-pixel factor (0..255 in each 32-bit lane).
inline __m128i scale4(__m128i px, __m128i factor) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i f = _mm_or_si128(factor, _mm_slli_epi32(factor, 16));
    const __m128i lo = scale16(_mm_unpacklo_epi8(px, zero), _mm_unpacklo_epi32(f, f));
    const __m128i hi = scale16(_mm_unpackhi_epi8(px, zero), _mm_unpackhi_epi32(f, f));
    return _mm_packus_epi16(lo, hi);
}

// Four premultiplied pixels s over d (d itself where s is clear, as over()
// has it whatever s's colour).
inline __m128i over4(__m128i s, __m128i d) {
    const __m128i a = _mm_srli_epi32(s, 24);
    const __m128i clear = _mm_cmpeq_epi32(a, _mm_setzero_si128());
    const __m128i blended = _mm_add_epi32(s, scale4(d, _mm_sub_epi32(_mm_set1_epi32(255), a)));
    return _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, blended));
}

}  // namespace detail
#endif

// dst[i] = over(src[i], dst[i]) for n pixels.
inline void overRow(std::uint32_t* dst, const std::uint32_t* src, int n) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i a = _mm_srli_epi32(s, 24);
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128()));
        if (mask == 0xffff) continue;  // four clear pixels
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(d, detail::over4(s, _mm_loadu_si128(d)));
    }
#endif
    for (; i < n; ++i) dst[i] = over(src[i], dst[i]);
}

// dst[i] = over(scalePixel(src[i], alpha), dst[i]) for n pixels.
inline void overRowFaded(std::uint32_t* dst, const std::uint32_t* src, int n, unsigned alpha) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i factor = _mm_set1_epi32(int(alpha));
    for (; i + 4 <= n; i += 4) {
        const __m128i s =
            detail::scale4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), factor);
        __m128i* d = reinterpret_cast<__m128i*>(dst + i);
        _mm_storeu_si128(d, detail::over4(s, _mm_loadu_si128(d)));
    }
#endif
    for (; i < n; ++i) dst[i] = over(scalePixel(src[i], alpha), dst[i]);
}

}  // namespace render
