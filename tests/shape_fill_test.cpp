// The renderer's own drawing of vector shapes, against cairo's drawing of
// the same commands where the build has cairo; reveal masks painted a few
// commands at a time; PNG images read and written, bitmaps drawn from them,
// and files that are corrupt, cut or too big.
#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifdef FUMBO_HAVE_CAIRO
#include <cairo.h>
#endif

#include "render/png.h"
#include "render/raster.h"
#include "render/shape_fill.h"

namespace {

namespace fs = std::filesystem;
using Command = rt::Shape::Command;
using Kind = Command::Kind;

// Colours are 0xRRGGBB with no alpha byte; fillAlpha carries the opacity on its own and belongs to
// the fill alone. For every kind but Polygon the geometry is the box, so a circle or ellipse is
// the one inscribed in it.
Command shape(Kind kind, rt::Rect box, std::uint32_t fill, double fillAlpha = 1) {
    Command c;
    c.kind = kind;
    c.box = box;
    c.fill = fill;
    c.fillAlpha = fillAlpha;
    return c;
}

// Takes the command by value and hands the changed copy back, so it can wrap a shape() or circle()
// call in place. With filled false only the outline is drawn, and the reference then skips the
// fill step as well.
Command outlined(Command c, double width, std::uint32_t colour, bool filled = true) {
    c.strokeWidth = width;
    c.stroke = colour;
    c.filled = filled;
    return c;
}

// The box stays empty because a polygon's geometry is in its points. At least one point is needed:
// cairoPath starts from points[0] without asking.
Command polygon(std::vector<rt::Point> points, std::uint32_t fill) {
    Command c = shape(Kind::Polygon, {}, fill);
    c.points = std::move(points);
    return c;
}

// Turns centre and radius into the enclosing box: circle(100, 100, 90.3, ...) gives a box at 9.7,
// 9.7 with sides of 180.6.
Command circle(double cx, double cy, double r, std::uint32_t fill, double fillAlpha = 1) {
    return shape(Kind::Circle, {cx - r, cy - r, 2 * r, 2 * r}, fill, fillAlpha);
}

std::vector<rt::Point> star(double cx, double cy, double r) {
    std::vector<rt::Point> p;
    for (int i = 0; i < 5; ++i) {
        // Starts at the top, as y grows downwards, and turns 144 degrees a step, so each edge
        // passes over one tip and the outline crosses itself. The middle is thereby wound twice,
        // which tells the non-zero rule from the even-odd one.
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return p;
}

// One picture: the commands are drawn in order, through map, onto width by height pixels. The
// commands are in coordinates before the map, so a case with a scale needs a larger picture than
// its numbers suggest: radius 90.3 at scale 2.2 is about 199 pixels.
struct ShapeCase {
    const char* name;
    std::vector<Command> commands;
    rt::Matrix map;
    int width, height;
};

std::vector<ShapeCase> shapeCases() {
    const rt::Matrix id;
    return {
        {"rect at fractional offsets",
         {shape(Kind::Rect, {10.3, 7.6, 50.45, 30.2}, 0xcc3311),
          shape(Kind::Rect, {70.5, 40.25, 20.1, 0.6}, 0x2244ff)},
         id,
         100,
         80},
        {"rect scaled",
         {shape(Kind::Rect, {10.3, 7.6, 50.45, 30.2}, 0xcc3311)},
         {1.37, 0, 0, 1.37, 0.3, 0.2},
         100,
         80},
        {"round rect outlined",
         {outlined(
             [] {
                 // The corner radius is no parameter of shape(), so a lambda called on the spot
                 // sets it and still leaves the case a single expression.
                 Command c = shape(Kind::RoundRect, {5.5, 4.25, 80, 50}, 0x2266aa, 0.8);
                 c.radius = 12;
                 return c;
             }(),
             3, 0x000000)},
         id,
         100,
         70},
        {"circle 400 px across",
         {outlined(circle(100, 100, 90.3, 0x33aa55), 1.5, 0x112233)},
         {2.2, 0, 0, 2.2, 0, 0},
         440,
         440},
        {"ellipse",
         {outlined(shape(Kind::Ellipse, {10.2, 20.7, 150, 60}, 0xffaa00, 0.6), 4, 0x663300)},
         id,
         180,
         100},
        {"turned and mirrored",
         {shape(Kind::Rect, {-40, -30, 60, 35}, 0x884422),
          outlined(circle(20, 15, 25, 0x2288cc, 0.7), 2.5, 0x000000),
          polygon({{-50, 40}, {10, 60}, {-20, 5}}, 0x44cc44)},
         rt::Matrix::compose(100, 100, -1.3, 1.1, 30),
         200,
         200},
        {"concave polygon",
         {outlined(polygon({{10, 10}, {90, 10}, {90, 30}, {35, 30}, {35, 90}, {10, 90}}, 0xaa00aa),
                   2, 0x220022)},
         id,
         100,
         100},
        {"self-overlapping polygons",
         {polygon(star(60, 60, 50), 0x0055ff),
          polygon({{120, 10}, {190, 100}, {190, 10}, {120, 100}}, 0xff5500)},
         id,
         200,
         120},
        {"thick outline with sharp corners",
         {outlined(polygon({{15, 80}, {40, 10}, {60, 85}, {90, 15}, {110, 90}}, 0), 14, 0x336699,
                   false)},
         id,
         130,
         110},
        {"tiny fill alpha",
         {shape(Kind::Rect, {5, 5, 90, 60}, 0xffffff), circle(50, 35, 25, 0x000000, 0.05),
          shape(Kind::Rect, {10.5, 10.5, 30, 20}, 0xff0000, 0.01)},
         id,
         100,
         70},
        {"crossing the edges",
         {circle(10, 10, 45, 0x55aa00), shape(Kind::Rect, {-20.5, 40.3, 200, 15}, 0x0000aa),
          outlined(circle(95, 70, 20, 0xaa0000), 3, 0)},
         id,
         100,
         80},
    };
}

// The largest channel difference of two premultiplied pixels.
int difference(std::uint32_t a, std::uint32_t b) {
    int d = 0;
    // The channels are made int before subtracting; as unsigned values a smaller minus a larger
    // one would wrap round. 0x80804000 against 0x80814000 gives 1.
    for (int shift : {24, 16, 8, 0})
        d = std::max(d, std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff)));
    return d;
}

// The buffer starts fully transparent and its stride equals the width, so pixel i here is pixel i
// of cairoReference for the same case.
std::vector<std::uint32_t> ownShapes(const ShapeCase& c) {
    std::vector<std::uint32_t> px(std::size_t(c.width) * c.height, 0u);
    render::paintShapes(px.data(), c.width, c.height, c.width, c.commands.data(),
                        c.commands.data() + c.commands.size(), c.map);
    return px;
}

// Reveal-mask strokes: overlapping dots along a path, some partly outside.
std::vector<Command> rubbing() {
    // Centres are 8.3 apart across and at most about 20 apart in height, less than the diameter of
    // 29, so neighbouring dots always overlap. They run from x = -10 to 313.7; under the tests'
    // map that is -7.5 to about 348.6, past both sides of a mask 300 wide.
    std::vector<Command> cmds;
    for (int i = 0; i < 40; ++i)
        cmds.push_back(circle(-10 + i * 8.3, 60 + 50 * std::sin(i * 0.4), 14.5, 0xff0000));
    cmds.push_back(outlined(polygon(star(150, 100, 60), 0), 6, 0, false));
    return cmds;
}

// The stride is 4 more than the width, so every row ends in 4 bytes that belong to no pixel. A
// painter that took the width for the stride, or ran past a row's end, would show.
constexpr int kMaskWidth = 300, kMaskHeight = 200, kMaskStride = 304;
constexpr unsigned char kPadding = 0x5a;  // beyond the width of each row

// Coverage starts at 0, and columns 300 to 303 of each row hold the padding value, which painting
// must leave as it is.
std::vector<unsigned char> maskBuffer() {
    std::vector<unsigned char> m(std::size_t(kMaskStride) * kMaskHeight, 0);
    for (int y = 0; y < kMaskHeight; ++y)
        std::fill_n(m.begin() + y * kMaskStride + kMaskWidth, kMaskStride - kMaskWidth, kPadding);
    return m;
}

#ifdef FUMBO_HAVE_CAIRO

// Only adds the outline to the context's path; the caller fills or strokes it afterwards. The
// matrix must be set before this call, since cairo transforms points as they are added.
void cairoPath(cairo_t* cr, const Command& c) {
    const rt::Rect& b = c.box;
    switch (c.kind) {
        case Kind::Rect:
            cairo_rectangle(cr, b.x, b.y, b.width, b.height);
            break;
        case Kind::RoundRect: {
            // The radius is held to half the shorter side, beyond which opposite corners would run
            // into each other: an 80 by 50 box allows up to 25. std::clamp needs its upper bound
            // not below the lower one, so the box's sides must not be negative.
            const double r = std::clamp(c.radius, 0.0, std::min(b.width, b.height) / 2);
            // Starts afresh so that no line is drawn from an earlier point to the first arc. The
            // four arcs go clockwise on screen from the top right corner, and cairo itself adds
            // the straight sides between them.
            cairo_new_sub_path(cr);
            cairo_arc(cr, b.right() - r, b.y + r, r, -M_PI / 2, 0);
            cairo_arc(cr, b.right() - r, b.bottom() - r, r, 0, M_PI / 2);
            cairo_arc(cr, b.x + r, b.bottom() - r, r, M_PI / 2, M_PI);
            cairo_arc(cr, b.x + r, b.y + r, r, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
            break;
        }
        case Kind::Circle:
        case Kind::Ellipse:
            // An ellipse is a unit circle under a stretched matrix. The matrix is restored before
            // the caller strokes, or the pen would be stretched too and the outline would vary in
            // width. Both sides of the box must be above zero, as cairo refuses a scale of 0.
            cairo_save(cr);
            cairo_translate(cr, b.x + b.width / 2, b.y + b.height / 2);
            cairo_scale(cr, b.width / 2, b.height / 2);
            cairo_new_sub_path(cr);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            cairo_close_path(cr);
            cairo_restore(cr);
            break;
        case Kind::Polygon:
            cairo_move_to(cr, c.points[0].x, c.points[0].y);
            for (std::size_t i = 1; i < c.points.size(); ++i)
                cairo_line_to(cr, c.points[i].x, c.points[i].y);
            cairo_close_path(cr);
            break;
    }
}

// The reference: each drawing step (a command's fill, then its outline
// with round joins) as cairo covers it at kFine times the size with fine
// chords, averaged back to pixels, and composed source-over as the steps
// are drawn. (Cairo settles coverage on a grid of 1/15 pixel vertically,
// too coarse to compare edges with by itself.)
constexpr int kFine = 4;

std::vector<std::uint32_t> cairoStep(const Command& c, bool outline, const rt::Matrix& map,
                                     int width, int height) {
    const int w = width * kFine, h = height * kFine;
    std::vector<std::uint32_t> big(std::size_t(w) * h, 0u);
    // The surface draws straight into the vector's memory, so the vector must neither be resized
    // nor destroyed before the surface. ARGB32 is one premultiplied 32-bit word a pixel with alpha
    // on top, the same layout that the renderer's pixels are compared in.
    cairo_surface_t* s = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(big.data()), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    cairo_t* cr = cairo_create(s);
    // The enlargement has to act after the case's own map, so that offsets grow with the shapes: a
    // shift of 3.5 pixels becomes 14 on the fine grid.
    const rt::Matrix m = rt::Matrix{kFine, 0, 0, kFine, 0, 0} * map;
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_set_matrix(cr, &cm);
    // The tolerance is in pixels of the enlarged surface, so curves stray from their true line by
    // at most 1/400 of a final pixel.
    cairo_set_tolerance(cr, 0.01);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    const std::uint32_t rgb = outline ? c.stroke : c.fill;
    // Cairo takes colour that is not premultiplied and multiplies it itself. The outline is always
    // opaque; fillAlpha does not reach it.
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                          (rgb & 0xff) / 255.0, outline ? 1.0 : c.fillAlpha);
    cairoPath(cr, c);
    if (outline) {
        cairo_set_line_width(cr, c.strokeWidth);
        cairo_stroke(cr);
    } else {
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Makes sure that all drawing has arrived in the vector before the averaging below reads it
    // directly.
    cairo_surface_flush(s);
    cairo_surface_destroy(s);
    std::vector<std::uint32_t> out(std::size_t(width) * height, 0u);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // One sum for each channel over the 4 by 4 fine pixels, at most 16 * 255 = 4080.
            // Averaging is right here because the pixels are premultiplied: transparent ones add
            // no colour.
            unsigned sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < kFine; ++j)
                for (int i = 0; i < kFine; ++i)
                    for (int ch = 0; ch < 4; ++ch)
                        sum[ch] +=
                            (big[std::size_t(y * kFine + j) * w + x * kFine + i] >> (8 * ch)) &
                            0xff;
            std::uint32_t px = 0;
            // Adding half the divisor rounds to nearest. With 8 of 16 samples opaque white the sum
            // is 2040, and (2040 + 8) / 16 = 128. A mean never exceeds 255, so no channel spills
            // into the next.
            for (int ch = 0; ch < 4; ++ch)
                px |= ((sum[ch] + kFine * kFine / 2) / (kFine * kFine)) << (8 * ch);
            out[std::size_t(y) * width + x] = px;
        }
    }
    return out;
}

std::vector<std::uint32_t> cairoReference(const ShapeCase& c) {
    std::vector<std::uint32_t> out(std::size_t(c.width) * c.height, 0u);
    // Source-over on whole words: what lies below is scaled by the share that the step's alpha
    // leaves, for instance 127 of 255 under alpha 128. The plain addition cannot carry between
    // channels, since a premultiplied channel is at most its alpha and the scaled one at most the
    // rest.
    auto compose = [&](const std::vector<std::uint32_t>& step) {
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = step[i] + render::scalePixel(out[i], 255 - (step[i] >> 24));
    };
    for (const Command& cmd : c.commands) {
        // Fill and outline are composed one after the other, so the inner half of the outline
        // covers the edge of the fill. Drawing them in the other order would let the fill show
        // over it.
        if (cmd.filled) compose(cairoStep(cmd, false, c.map, c.width, c.height));
        if (cmd.strokeWidth > 0) compose(cairoStep(cmd, true, c.map, c.width, c.height));
    }
    return out;
}

// Edge pixels may differ by a level or two (the reference's own grid is
// 1/60 pixel high); at most one in 50 by more, and none by much.
constexpr int kFewLevels = 2;
constexpr int kMostLevels = 6;

TEST(ShapeFill, DrawsAsCairoDoes) {
    for (const ShapeCase& c : shapeCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint32_t> own = ownShapes(c);
        const std::vector<std::uint32_t> ref = cairoReference(c);
        long over = 0, edges = 0, shown = 0;
        int most = 0;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const std::size_t i = std::size_t(y) * c.width + x;
                const int d = difference(own[i], ref[i]);
                most = std::max(most, d);
                // Counted over all pixels, not just edges, so a wrong level inside a flat area
                // uses up the same allowance.
                over += d > kFewLevels;
                shown += ref[i] != 0;
                // Where the picture changes: an edge or a corner.
                edges += (x + 1 < c.width && ref[i + 1] != ref[i]) ||
                         (y + 1 < c.height && ref[i + c.width] != ref[i]);
            }
        }
        // Two blank pictures would agree perfectly; this makes sure that the reference shows
        // something.
        EXPECT_GT(shown, 0);
        EXPECT_LE(most, kMostLevels);
        // Whole-number division: 1999 edge pixels allow 39 larger differences, and fewer than 50
        // allow none.
        EXPECT_LE(over, edges / 50) << over << " of " << edges << " edge pixels";
    }
}

TEST(ShapeFill, MaskCoverageAsCairoDoes) {
    // A mask covers with every command's fill and outline alike.
    ShapeCase mask{"reveal mask", rubbing(), {1.1, 0, 0, 1.1, 3.5, -2.25}, kMaskWidth, kMaskHeight};
    std::vector<unsigned char> own = maskBuffer();
    // The mask gets one byte of coverage a pixel, where paintShapes writes colours, and the stride
    // is given in those bytes.
    render::paintCoverage(own.data(), kMaskWidth, kMaskHeight, kMaskStride, mask.commands.data(),
                          mask.commands.data() + mask.commands.size(), mask.map);
    for (Command& c : mask.commands) c.fillAlpha = 1;
    const std::vector<std::uint32_t> ref = cairoReference(mask);
    long over = 0, edges = 0;
    int most = 0;
    for (int y = 0; y < kMaskHeight; ++y) {
        for (int x = 0; x < kMaskWidth; ++x) {
            const std::size_t i = std::size_t(y) * kMaskWidth + x;
            // Only the reference's alpha is compared, so the commands' colours play no part. The
            // two buffers need separate indexes: the mask's rows are 304 apart, the reference's
            // 300.
            const int d = std::abs(int(own[std::size_t(y) * kMaskStride + x]) - int(ref[i] >> 24));
            most = std::max(most, d);
            over += d > kFewLevels;
            edges += (x + 1 < kMaskWidth && ref[i + 1] != ref[i]) ||
                     (y + 1 < kMaskHeight && ref[i + kMaskWidth] != ref[i]);
        }
    }
    EXPECT_LE(most, kMostLevels);
    EXPECT_LE(over, edges / 50) << over << " of " << edges << " edge pixels";
}

#endif  // FUMBO_HAVE_CAIRO

TEST(ShapeFill, MaskPaintedInPartsEqualsPaintedAtOnce) {
    // 41 commands, 40 dots and the star, painted below in 14 calls: 13 of three and a last one of
    // two, where std::min keeps the end pointer within the vector.
    const std::vector<Command> cmds = rubbing();
    const rt::Matrix map{1.1, 0, 0, 1.1, 3.5, -2.25};
    std::vector<unsigned char> once = maskBuffer(), parts = maskBuffer();
    render::paintCoverage(once.data(), kMaskWidth, kMaskHeight, kMaskStride, cmds.data(),
                          cmds.data() + cmds.size(), map);
    // As a reveal mask is painted: a few new commands each frame.
    for (std::size_t i = 0; i < cmds.size(); i += 3)
        render::paintCoverage(parts.data(), kMaskWidth, kMaskHeight, kMaskStride, cmds.data() + i,
                              cmds.data() + std::min(cmds.size(), i + 3), map);
    // Exact equality, without tolerance: how the commands are grouped into calls must not change
    // even the rounding. The comparison includes the padding, so checking the padding of one
    // buffer below settles it for both.
    EXPECT_EQ(once, parts);
    int covered = 0;
    for (int y = 0; y < kMaskHeight; ++y) {
        for (int x = kMaskWidth; x < kMaskStride; ++x)
            ASSERT_EQ(once[std::size_t(y) * kMaskStride + x], kPadding) << "row " << y;
        covered += once[std::size_t(y) * kMaskStride + 150] == 255;
    }
    EXPECT_GT(covered, 50);  // the star's outline and the dots cross that column
}

TEST(ShapeFill, FillsByTheNonZeroRuleWithExactCoverage) {
    // The position is a pixel's column and row, not a point in the plane: 120, 10 means the square
    // from there to 121, 11.
    struct Probe {
        double x, y;
        std::uint32_t want;
    };
    const std::vector<Command> cmds{
        polygon(star(60, 60, 50), 0x0000ff),
        // Half a pixel wide and a quarter high, and a half-covered row.
        shape(Kind::Rect, {120, 10, 0.5, 0.25}, 0xffffff),
        shape(Kind::Rect, {120, 20.5, 10, 10}, 0xffffff),
    };
    std::vector<std::uint32_t> px(200u * 120u, 0u);
    render::paintShapes(px.data(), 200, 120, 200, cmds.data(), cmds.data() + cmds.size(), {});
    // The wanted values are premultiplied, so partly covered white has the same number in all four
    // channels: 0.5 * 0.25 * 255 is about 32, or 0x20, and half of 255 rounds to 0x80. One level
    // of difference is allowed for rounding.
    const Probe probes[] = {
        {60, 60, 0xff0000ffu},   // the star's centre, wound twice, is filled
        {60, 20, 0xff0000ffu},   // a point
        {20, 20, 0u},            // outside
        {120, 10, 0x20202020u},  // an eighth of the pixel
        {125, 20, 0x80808080u},  // the top row half covered
        {125, 25, 0xffffffffu},
    };
    for (const Probe& p : probes)
        EXPECT_LE(difference(px[std::size_t(p.y) * 200 + std::size_t(p.x)], p.want), 1)
            << p.x << "," << p.y << " is " << std::hex
            << px[std::size_t(p.y) * 200 + std::size_t(p.x)];
}

// --- PNG ---

std::vector<unsigned char> bytesOf(const fs::path& file) {
    // A file that cannot be opened gives an empty vector rather than an error, and the decoder is
    // expected to refuse that.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PNG made by libpng's own writer from 8-bit samples of the format.
std::vector<unsigned char> encoded(int w, int h, png_uint_32 format,
                                   const std::vector<unsigned char>& samples) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    image.format = format;
    png_alloc_size_t size = 0;
    // The first call only asks for a buffer size that is large enough; the macro takes image and
    // size by name and sets size. These are EXPECTs because an ASSERT cannot be used in a function
    // that returns a value.
    EXPECT_TRUE(png_image_write_get_memory_size(image, size, 0, samples.data(), 0, nullptr));
    std::vector<unsigned char> out(size);
    EXPECT_TRUE(
        png_image_write_to_memory(&image, out.data(), &size, 0, samples.data(), 0, nullptr));
    // The write has replaced size with the number of bytes really written, so the unused tail is
    // dropped. Left in, it would follow the end of the PNG and shift the positions at which the
    // tests cut the file.
    out.resize(size);
    return out;
}

class Png : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("fumbo_png_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(Png, WritesAndReadsBackOpaquePixels) {
    constexpr int w = 37, h = 23, stride = 40;
    // The 3 pixels beyond the width of each row hold a value that is not opaque and must not reach
    // the file. The picture's own values stay within a byte: 36 * 7 = 252 and 22 * 11 = 242, with
    // x * y masked.
    std::vector<std::uint32_t> px(std::size_t(stride) * h, 0x12345678u);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            px[std::size_t(y) * stride + x] = 0xff000000u | std::uint32_t(x * 7) << 16 |
                                              std::uint32_t(y * 11) << 8 |
                                              std::uint32_t((x * y) & 0xff);
    const fs::path file = dir_ / "shot.png";
    ASSERT_TRUE(render::writePng(file, px.data(), w, h, stride));
    const auto img = render::decodePng(bytesOf(file));
    ASSERT_TRUE(img);
    ASSERT_EQ(img->width, w);
    ASSERT_EQ(img->height, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(img->pixels[std::size_t(y) * w + x], px[std::size_t(y) * stride + x])
                << x << "," << y;

    // A folder that does not exist makes the write fail with false, and the writer must not create
    // it on the way.
    EXPECT_FALSE(render::writePng(dir_ / "no such folder" / "shot.png", px.data(), w, h, stride));
    EXPECT_FALSE(fs::exists(dir_ / "no such folder"));
}

TEST_F(Png, ReadsColourTypesAsPremultipliedArgb) {
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<unsigned char> samples;  // two pixels
        std::uint32_t want[2];
    };
    // Worked values: 128 at alpha 128 becomes 128 * 128 / 255, about 64 or 0x40, and gray 200 at
    // alpha 51 becomes exactly 40 or 0x28. Alpha 0 wipes out the colour altogether, and formats
    // without alpha come out opaque.
    const Case cases[] = {
        {"rgba", PNG_FORMAT_RGBA, {255, 128, 0, 128, 10, 20, 30, 0}, {0x80804000u, 0u}},
        {"rgb", PNG_FORMAT_RGB, {1, 2, 3, 250, 251, 252}, {0xff010203u, 0xfffafbfcu}},
        {"gray", PNG_FORMAT_GRAY, {0, 200}, {0xff000000u, 0xffc8c8c8u}},
        {"gray with alpha", PNG_FORMAT_GA, {200, 51, 0, 255}, {0x33282828u, 0xff000000u}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto img = render::decodePng(encoded(2, 1, c.format, c.samples));
        ASSERT_TRUE(img);
        EXPECT_EQ(img->pixels[0], c.want[0]) << std::hex << img->pixels[0];
        EXPECT_EQ(img->pixels[1], c.want[1]) << std::hex << img->pixels[1];
    }
}

TEST_F(Png, RefusesCorruptCutAndOversizedFiles) {
    std::vector<unsigned char> gray(64u * 64u);
    for (std::size_t i = 0; i < gray.size(); ++i) gray[i] = (unsigned char)(i * 37);
    const std::vector<unsigned char> good = encoded(64, 64, PNG_FORMAT_GRAY, gray);
    // The whole file has to decode first, or the refusals below would prove nothing about the
    // damage.
    ASSERT_TRUE(render::decodePng(good));

    // Keeps the first n bytes; n must not exceed the file's size.
    auto cut = [&](std::size_t n) {
        return std::vector<unsigned char>(good.begin(), good.begin() + n);
    };
    std::vector<unsigned char> flipped = good;
    flipped[good.size() / 2] ^= 0x55;  // inside the image data
    std::vector<unsigned char> garbage(500, 0x89);
    // The cuts hit different stages of reading: 8 bytes are just the signature, 30 end inside the
    // checksum of the header chunk, half ends in the image data, and 12 bytes less than the whole
    // removes exactly the closing IEND chunk with all the image data still there.
    const std::vector<std::vector<unsigned char>> bad{
        {}, cut(8), cut(30), cut(good.size() / 2), cut(good.size() - 12), flipped, garbage};
    for (const auto& bytes : bad)
        EXPECT_FALSE(render::decodePng(bytes)) << bytes.size() << " bytes";

    // One sample more than the largest side, enough for each of the three images. The limit itself
    // is accepted and one more is refused, for width and height separately.
    const std::vector<unsigned char> row(std::size_t(render::kMaxPngSide) + 1, 7);
    EXPECT_TRUE(render::decodePng(encoded(render::kMaxPngSide, 1, PNG_FORMAT_GRAY, row)));
    EXPECT_FALSE(render::decodePng(encoded(render::kMaxPngSide + 1, 1, PNG_FORMAT_GRAY, row)));
    EXPECT_FALSE(render::decodePng(encoded(1, render::kMaxPngSide + 1, PNG_FORMAT_GRAY, row)));
}

TEST_F(Png, BitmapsAreDrawnAtTheirScale) {
    // A 4 x 2 checker of black and white, opaque.
    std::vector<unsigned char> checker;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) checker.push_back((x + y) % 2 ? 255 : 0);
    render::Look look;
    look.kind = render::Look::Kind::Bitmap;
    look.png =
        std::make_shared<const std::vector<unsigned char>>(encoded(4, 2, PNG_FORMAT_GRAY, checker));

    const render::Raster same = render::rasterise(look);
    ASSERT_EQ(same.width, 4);
    ASSERT_EQ(same.height, 2);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(same.pixels[std::size_t(i)], checker[std::size_t(i)] ? 0xffffffffu : 0xff000000u);

    // The mirror places the picture left of the origin, from x = -4 to 0, yet the raster is still
    // 4 wide and starts at the picture's own left edge. Column 0 then holds source column 3.
    look.turn = rt::Matrix{-1, 0, 0, 1, 0, 0};  // mirrored: pixel for pixel, right to left
    const render::Raster mirrored = render::rasterise(look);
    ASSERT_EQ(mirrored.width, 4);
    ASSERT_EQ(mirrored.height, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(mirrored.pixels[std::size_t(y * 4 + x)],
                      same.pixels[std::size_t(y * 4 + 3 - x)]);
    // Without this the next raster would be mirrored as well as scaled.
    look.turn.reset();

    // Each 2 by 2 block of the checker has two black and two white pixels, a mean of 127.5, so
    // either rounding is within the one level allowed.
    look.scaleX = look.scaleY = 0.5;  // each pixel the mean of four
    const render::Raster half = render::rasterise(look);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    for (std::uint32_t px : half.pixels)
        EXPECT_LE(difference(px, 0xff808080u), 1) << std::hex << px;

    // Builds a new shortened copy, since the shared bytes are const; the old ones are read before
    // the assignment lets go of them. The 20 bytes are the 12 of the closing chunk and 8 of the
    // chunk before it.
    look.png =
        std::make_shared<const std::vector<unsigned char>>(look.png->begin(), look.png->end() - 20);
    // A bitmap that cannot be decoded comes out as an empty raster, not as an exception or a
    // partly filled picture.
    EXPECT_TRUE(render::rasterise(look).empty());
}

}  // namespace
