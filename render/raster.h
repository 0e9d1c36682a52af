// Rasterising what one display object looks like (an SVG drawing, a vector
// shape, a text, a PNG bitmap) into a premultiplied ARGB image, drawn once at
// the scale it is shown and reused for as long as it looks the same.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "render/pixel_memory.h"
#include "runtime/display.h"

namespace render {

class JobGroup;  // render/parallel.h

// Which parts of an image are empty, fully opaque or neither, by square
// tiles: a renderer copies the opaque parts, blends only the rest and skips
// what is empty (blending is what a software renderer spends its time on).
struct Tiles {
    static constexpr int kSize = 64;  // pixels
    enum Kind : std::uint8_t { Empty, Opaque, Mixed };
    int width = 0, height = 0;  // image pixels
    int cols = 0, rows = 0;
    std::vector<std::uint8_t> kinds;  // per tile, row after row

    void reset(int w, int h);
    // Classifies the tiles meeting the area (x, y, w, h) from ARGB pixels
    // of stride pixels per row (only alpha is read).
    void classify(const std::uint32_t* pixels, int stride, int x, int y, int w, int h);
    bool fits(int w, int h) const { return width == w && height == h && !kinds.empty(); }
};

struct Raster {
    int width = 0;
    int height = 0;
    Pixels pixels;                    // premultiplied ARGB32, width per row
    double originX = 0, originY = 0;  // object coordinates of the top-left corner
    double scaleX = 1, scaleY = 1;    // pixels per object unit
    Tiles tiles;                      // filled by rasterise()
    // Set for a raster drawn turned or mirrored: the whole map from object
    // coordinates to its pixels (otherwise origin and scale give it).
    std::optional<rt::Matrix> turned;

    bool empty() const { return width <= 0 || height <= 0; }
    std::size_t bytes() const { return pixels.size() * sizeof(std::uint32_t); }
    // The rectangle the pixels cover, in object coordinates.
    rt::Rect localRect() const { return {originX, originY, width / scaleX, height / scaleY}; }
    // Object coordinates to pixels, and back.
    rt::Matrix toPixels() const;
    rt::Matrix toLocal() const { return toPixels().inverted(); }
    // Alpha (0..255) of the pixel under a point in object coordinates; 0 outside.
    int alphaAt(rt::Point local) const;
};

// Every channel of a premultiplied pixel times a / 255, rounded.
inline std::uint32_t scalePixel(std::uint32_t px, unsigned a) {
    std::uint32_t rb = (px & 0xff00ffu) * a + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xff00ffu)) >> 8) & 0xff00ffu;
    std::uint32_t ag = ((px >> 8) & 0xff00ffu) * a + 0x800080u;
    ag = (ag + ((ag >> 8) & 0xff00ffu)) & 0xff00ff00u;
    return ag | rb;
}

// Premultiplied s over d.
inline std::uint32_t over(std::uint32_t s, std::uint32_t d) {
    const unsigned a = s >> 24;
    if (a == 255) return s;
    if (a == 0) return d;
    return s + scalePixel(d, 255 - a);
}

// The texel of r at (x, y), clear outside it.
inline std::uint32_t texelOrClear(const Raster& r, int x, int y) {
    if (x < 0 || y < 0 || x >= r.width || y >= r.height) return 0;
    return r.pixels[std::size_t(y) * std::size_t(r.width) + std::size_t(x)];
}

// Linear blend of two premultiplied pixels, f of 256 towards q.
inline std::uint32_t lerp(std::uint32_t p, std::uint32_t q, unsigned f) {
    const unsigned g = 256 - f;
    const std::uint32_t rb = (((p & 0xff00ffu) * g + (q & 0xff00ffu) * f) >> 8) & 0xff00ffu;
    const std::uint32_t ag =
        ((((p >> 8) & 0xff00ffu) * g + ((q >> 8) & 0xff00ffu) * f)) & 0xff00ff00u;
    return ag | rb;
}

// The raster scale for a scale on screen: rounded up to a bucket, so that an
// object scaled a little differently reuses its image and a slowly growing
// one is drawn a few times rather than every frame.
double scaleBucket(double onScreen);
// The raster scale for an object shown at a scale on screen: that scale
// itself (to 1/4096) while it holds still, so that its raster is copied
// pixel for pixel; its bucket while it changes.
double rasterScale(double onScreen, bool steady);

// A 64-bit key of what something looks like; equal keys draw equal pixels.
class KeyHash {
  public:
    void add(std::uint64_t v);
    void add(double v);
    void add(const std::string& s);
    std::uint64_t value() const { return h_; }

  private:
    std::uint64_t h_ = 0x6a09e667f3bcc909ull;
};

// Content keys: what the object draws, before colour, filters and scale.
std::uint64_t drawingContent(const rt::DrawingAsset& asset);
// A shape's key folds its commands in order, so that one drawn further is
// brought up to date from its previous key and the new commands only.
std::uint64_t shapeSeed();
std::uint64_t foldCommand(std::uint64_t key, const rt::Shape::Command& c);
std::uint64_t textContent(const std::string& text, const rt::TextFormat& format,
                          const std::string& language, double width, double height);
std::uint64_t bitmapContent(const std::vector<unsigned char>& png);

// A colour transform split into what is drawn into the pixels and a plain
// alpha multiplier applied when composing (a fade draws nothing anew).
struct SplitColor {
    rt::ColorTransform pixels;
    double alpha = 1;
};
SplitColor splitColor(const rt::ColorTransform& ct);

// The key of a look: content, the colour drawn into the pixels, filters and
// the raster scale (or the whole turn of a turned raster), and the opacity
// drawn into the pixels.
std::uint64_t lookKey(std::uint64_t content, const rt::ColorTransform& pixelColor,
                      const std::vector<rt::DropShadowFilter>& filters, double scaleX,
                      double scaleY, const rt::Matrix* turn = nullptr, double opacity = 1);

// A shape draws something visible: some command is filled at an alpha of
// at least kVisibleAlpha or outlined. Tap areas, filled at an alpha of 0.01
// and not outlined, draw nothing (they still take touches by their shape).
constexpr double kVisibleAlpha = 0.02;  // under it a fill changes no colour by more than 5 of 255
bool commandShows(const rt::Shape::Command& c);

// Everything needed to draw one object, independent of the display tree so
// that a worker thread can draw it.
struct Look {
    enum class Kind { Drawing, Shape, Text, Bitmap } kind = Kind::Shape;
    std::shared_ptr<const rt::DrawingAsset> drawing;
    std::vector<rt::Shape::Command> shape;
    std::string text;
    rt::TextFormat format;
    std::string language;
    double width = 0, height = 0;  // text box
    std::shared_ptr<const std::vector<unsigned char>> png;
    rt::ColorTransform color;  // drawn into the pixels
    std::vector<rt::DropShadowFilter> filters;
    double scaleX = 1, scaleY = 1;
    // Set: drawn turned or mirrored by this map from object units to pixels
    // (its translation unused) instead of scaleX and scaleY.
    std::optional<rt::Matrix> turn;
    double opacity = 1;  // multiplied into the pixels, after colour and filters
};

// How a leaf is drawn: the key and parameters of its raster, and the alpha
// left to apply when composing it.
struct LeafPlan {
    std::uint64_t key = 0;  // 0: it draws nothing
    double sx = 0, sy = 0;  // raster scale
    std::optional<rt::Matrix> turn;
    double opacity = 1;  // drawn into the pixels
    double alpha = 1;    // applied when composing
    rt::ColorTransform pixels;
    bool steady = true;  // drawn at the scale shown, not at a bucket of it
};
// The plan of a leaf of content key content, shown by screen with the
// colour ct and opacity alpha. One that holds still (steady) is drawn
// exactly as shown: at its scale and, when bake is set, turned, mirrored
// and faded into its pixels, so that it composes as a plain copy, one
// pixel to a pixel. One that moves is drawn at a bucketed scale and turned
// and faded when composing.
LeafPlan planLeaf(std::uint64_t content, const rt::Matrix& screen, const rt::ColorTransform& ct,
                  double alpha, const std::vector<rt::DropShadowFilter>& filters, bool steady,
                  bool bake);

// What a leaf of the display tree (drawing, shape, text field or bitmap)
// draws, without colour, filters or scale; a container gives an empty shape.
Look lookOfLeaf(const rt::DisplayObject& o);

// A blank raster for the object rectangle box as the look draws it: at
// its scale (reduced to stay within 4096 pixels a side) or turned, with pad
// pixels of margin; its pixels in memory from memory when it has some.
Raster rasterFor(rt::Rect box, const Look& look, int pad, const PixelSource& memory = {});

// Draws a look, a large drawing on the group's threads where there is one.
// An unreadable drawing or bitmap gives an empty raster. A drawing or text
// not turned takes its pixels' memory from memory when it has some.
Raster rasterise(const Look& look, JobGroup* jobs = nullptr, const PixelSource& memory = {});

// Applies a colour transform to premultiplied pixels in place.
void applyColor(Raster& r, const rt::ColorTransform& ct);
// The raster with a drop shadow beneath it, grown to hold the shadow.
Raster withDropShadow(const Raster& src, const rt::DropShadowFilter& f);

// Fills the shapes' outlines into an 8-bit coverage image (stride bytes per
// row), mapped by toPixels; colours and alphas are ignored, as a mask does.
void paintCoverage(unsigned char* alpha, int width, int height, int stride,
                   const rt::Shape::Command* begin, const rt::Shape::Command* end,
                   const rt::Matrix& toPixels);

}  // namespace render
