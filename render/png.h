// Reading and writing PNG images (with libpng), for bitmaps, screenshots
// and the tools that compare them. Reading is bounded and safe: a corrupt,
// cut or oversized file is refused, never a crash.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

#include "render/pixel_memory.h"

namespace render {

// Largest side of an image read, in pixels; larger ones are refused.
constexpr int kMaxPngSide = 8192;

struct Image {
    int width = 0;
    int height = 0;
    Pixels pixels;  // premultiplied ARGB32, width per row
};

// The image a PNG file holds, whatever its colour type, depth or
// interlacing (16-bit channels are cut to 8); nullopt when the bytes are
// no whole, readable PNG or a side is over kMaxPngSide.
std::optional<Image> decodePng(std::span<const unsigned char> bytes);

// Writes ARGB32 pixels (stridePixels per row) as an opaque 8-bit RGB PNG:
// alpha is dropped, so premultiplied pixels show as over black. False when
// the file could not be written (nothing is left of it then).
bool writePng(const std::filesystem::path& file, const std::uint32_t* argb, int width, int height,
              int stridePixels);

}  // namespace render
