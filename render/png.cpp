/*
 * Decodes PNG bytes held in memory into premultiplied ARGB words, and writes such words to disk as
 * RGB, both through libpng. Decoding checks the signature, has readRgba fill the image's own
 * buffer with RGBA bytes, then rewrites that buffer in place. libpng's errors arrive as a jump, so
 * the two functions that call setjmp borrow their buffers from their callers, where the
 * destructors still run after a failure.
 */
#include "render/png.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace render {

namespace {

// libpng reports every error through this, which must not return: it jumps
// back to the setjmp of the call that is reading or writing.
[[noreturn]] void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void onWarning(png_structp, png_const_charp) {}

// What readBytes has left to hand out: at never passes bytes.size(), so the subtraction there
// cannot wrap.
struct Input {
    std::span<const unsigned char> bytes;
    std::size_t at = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t n) {
    auto* in = static_cast<Input*>(png_get_io_ptr(png));
    if (n > in->bytes.size() - in->at) png_error(png, "the file is cut short");
    std::memcpy(out, in->bytes.data() + in->at, n);
    in->at += n;
}

// png comes before info because info is made from it; either may be null after a failure, which
// callers test before use.
struct ReadStruct {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    ~ReadStruct() { png_destroy_read_struct(&png, &info, nullptr); }
};

struct WriteStruct {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    ~WriteStruct() { png_destroy_write_struct(&png, &info); }
};

// Reads the image into out as 8-bit RGBA bytes. An error jumps back to the
// setjmp here, so nothing made after it may need a destructor: what is
// allocated (out's pixels, rows) belongs to the caller.
bool readRgba(png_structp png, png_infop info, Image& out, std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_user_limits(png, kMaxPngSide, kMaxPngSide);
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, type = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &type, nullptr, nullptr, nullptr);
    if (w == 0 || h == 0 || w > png_uint_32(kMaxPngSide) || h > png_uint_32(kMaxPngSide))
        return false;
    png_set_expand(png);  // palettes, gray under 8 bits and transparency keys
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    // Adds an alpha of 255 only to images without one; those with transparency already have four
    // channels after the expansion.
    png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Checked before any row is read, since libpng writes this many bytes through each row
    // pointer: 100 pixels need exactly 400.
    if (png_get_rowbytes(png, info) != std::size_t(w) * 4) return false;
    out.width = int(w);
    out.height = int(h);
    out.pixels.assign(std::size_t(w) * h, 0u);
    rows.resize(h);
    // The row pointers lead straight into out.pixels, which must not be resized until reading is
    // over.
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = reinterpret_cast<png_bytep>(out.pixels.data() + std::size_t(y) * w);
    png_read_image(png, rows.data());
    // Reads on to the closing chunk, so a file cut just after its last row fails too.
    png_read_end(png, nullptr);
    return true;
}

bool writeRgb(png_structp png, png_infop info, std::FILE* f, const std::uint32_t* argb, int w,
              int h, int stride, std::vector<png_byte>& row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y) {
        const std::uint32_t* src = argb + std::size_t(y) * std::size_t(stride);
        for (int x = 0; x < w; ++x) {
            // Shifts pick the channels whatever the machine's byte order: 0xff102030 is written as
            // 0x10, 0x20, 0x30.
            row[std::size_t(x) * 3] = png_byte(src[x] >> 16);
            row[std::size_t(x) * 3 + 1] = png_byte(src[x] >> 8);
            row[std::size_t(x) * 3 + 2] = png_byte(src[x]);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    return true;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::optional<Image> decodePng(std::span<const unsigned char> bytes) {
    // The length comes first, as the signature test reads eight bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
    ReadStruct s;
    if (!s.png || !s.info) return std::nullopt;
    Input in{bytes};
    png_set_read_fn(s.png, &in, readBytes);
    Image image;
    std::vector<png_bytep> rows;
    if (!readRgba(s.png, s.info, image, rows)) return std::nullopt;
    // RGBA bytes to premultiplied ARGB words, each channel times alpha / 255, rounded.
    for (std::uint32_t& px : image.pixels) {
        // Red 200 at alpha 128 becomes (25600 + 127) / 255 = 100.
        unsigned char c[4];
        std::memcpy(c, &px, 4);
        const unsigned a = c[3];
        auto pm = [a](unsigned v) { return (v * a + 127) / 255; };
        px = (a << 24) | (pm(c[0]) << 16) | (pm(c[1]) << 8) | pm(c[2]);
    }
    return image;
}

bool writePng(const std::filesystem::path& file, const std::uint32_t* argb, int width, int height,
              int stride) {
    if (!argb || width <= 0 || height <= 0 || stride < width) return false;
    WriteStruct s;
    if (!s.png || !s.info) return false;
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "wb"));
    if (!f) return false;
    std::vector<png_byte> row(std::size_t(width) * 3);
    bool ok = writeRgb(s.png, s.info, f.get(), argb, width, height, stride, row);
    // Closing flushes what is still buffered, so a full disk may show only here. fclose stands
    // first so that it runs even after a failed write, and release() prevents a second close.
    ok = std::fclose(f.release()) == 0 && ok;
    if (!ok) {
        std::error_code ec;
        std::filesystem::remove(file, ec);
    }
    return ok;
}

}  // namespace render
