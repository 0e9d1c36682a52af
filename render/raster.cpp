/*
 * Turns looks (drawings, texts, shapes, bitmaps) into premultiplied rasters and computes the keys
 * by which equal looks are recognised. planLeaf takes a leaf's matrix and colour and settles
 * scale, turn, opacity and key; what it does not put into the pixels stays in the plan's alpha.
 * rasterise draws a look by its kind, then applies colour, shadows and opacity in that order and
 * sorts the result into tiles. Sizes and placement come from rasterFor and blank, and
 * Raster::toPixels gives the matching map from object coordinates to pixels.
 */
#include "render/raster.h"

#include "render/blit.h"
#include "render/pictures.h"
#include "render/png.h"
#include "render/shape_fill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iostream>

namespace render {

namespace {

// Largest side of one raster in pixels; bigger objects are drawn coarser.
constexpr int kMaxSide = 4096;

// Each step can be undone, so different inputs never give the same output. Zero stays zero, which
// is why KeyHash::add puts a constant in first.
std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

// An empty raster of w x h pixels covering the local rectangle from (x0, y0).
Raster blank(int w, int h, double x0, double y0, double sx, double sy,
             const PixelSource& memory = {}) {
    // Negative sizes become zero. The assign() is what clears the pixels: the allocator leaves new
    // memory as it is, and a buffer from memory still holds its old picture.
    Raster r;
    r.width = std::max(0, w);
    r.height = std::max(0, h);
    const std::size_t count = std::size_t(r.width) * std::size_t(r.height);
    r.pixels = roomFor(count, memory);
    r.pixels.assign(count, 0u);
    r.originX = x0;
    r.originY = y0;
    r.scaleX = sx;
    r.scaleY = sy;
    return r;
}

// The scale actually used: the requested one, reduced so the raster stays
// within kMaxSide pixels.
void fitScale(double w, double h, double& sx, double& sy) {
    // Each axis is reduced alone: 1000 units at scale 8 would be 8000 pixels, so the scale becomes
    // 4.096 while the other axis keeps its own. The raster records both, so its mapping stays
    // right.
    if (w * sx > kMaxSide) sx = kMaxSide / w;
    if (h * sy > kMaxSide) sy = kMaxSide / h;
}

// Half of a stroke lies outside the outline, so bounds grow by half its width on every side. When
// no command adds bounds, the raster is empty.
Raster drawShape(const Look& look) {
    rt::BoundsBuilder bb;
    for (const auto& c : look.shape) {
        const double pad = c.strokeWidth / 2;
        if (c.kind == rt::Shape::Command::Kind::Polygon) {
            for (const rt::Point& p : c.points) {
                bb.add({p.x - pad, p.y - pad});
                bb.add({p.x + pad, p.y + pad});
            }
        } else {
            bb.add({c.box.x - pad, c.box.y - pad});
            bb.add({c.box.right() + pad, c.box.bottom() + pad});
        }
    }
    if (!bb.any()) return {};
    Raster r = rasterFor(bb.rect(), look, 1);
    paintShapes(r.pixels.data(), r.width, r.height, r.width, look.shape.data(),
                look.shape.data() + look.shape.size(), r.toPixels());
    return r;
}

// One bitmap pixel is one object unit, so the local rectangle is the image's size. Absent or
// undecodable data gives an empty raster, which rasterise returns as it is.
Raster drawBitmap(const Look& look) {
    if (!look.png) return {};
    std::optional<Image> img = decodePng(*look.png);
    if (!img) return {};
    Raster src;
    src.width = img->width;
    src.height = img->height;
    src.pixels = std::move(img->pixels);
    Raster r = rasterFor({0, 0, double(src.width), double(src.height)}, look, 0);
    paintRaster(r, src, r.toPixels() * src.toLocal());
    return r;
}

// A raster drawn unturned, turned (or mirrored) as the look says. The SVG
// library cannot draw every drawing through a mirrored map: drawings are
// drawn unturned at the look's scale, then turned (a mirror moves whole
// pixels).
Raster turned(const Raster& plain, const Look& look) {
    // plain must be unturned; its pixels go back to object coordinates through toLocal() and from
    // there into the turned raster.
    if (plain.empty()) return plain;
    Raster out = rasterFor(plain.localRect(), look, 1);
    paintRaster(out, plain, out.toPixels() * plain.toLocal());
    return out;
}

// Clamped before rounding, so the result always fits a byte; halves go up, 127.5 to 128.
std::uint8_t clampByte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Running box blur of radius r over n values spaced by step, into out.
void boxBlur(const float* in, float* out, int n, int step, int r) {
    // in and out must not overlap, as values behind i are read again when they leave the window.
    // Values beyond the ends count as zero while the divisor stays 2r + 1, so edges fade: 0, 9, 0
    // with r = 1 gives 3, 3, 3.
    if (r <= 0) {
        for (int i = 0; i < n; ++i) out[i * step] = in[i * step];
        return;
    }
    const float inv = 1.0f / float(2 * r + 1);
    float sum = 0;
    for (int i = -r; i <= r; ++i)
        if (i >= 0 && i < n) sum += in[i * step];
    for (int i = 0; i < n; ++i) {
        out[i * step] = sum * inv;
        const int add = i + r + 1, drop = i - r;
        if (add < n) sum += in[add * step];
        if (drop >= 0) sum -= in[drop * step];
    }
}

}  // namespace

// A raster for the local rectangle box as the look draws it (at its scale,
// or turned), with pad pixels around it; the context maps object
// coordinates to its pixels.
Raster rasterFor(rt::Rect box, const Look& look, int pad, const PixelSource& memory) {
    // Edges are rounded outwards to whole pixels after scaling. A box from 0.3 to 10.3 at scale 2
    // spans 0.6 to 20.6, so 0 to 21; with a pad of 1 that is 23 pixels from -1, and the origin is
    // -0.5 units.
    if (!look.turn) {
        double sx = look.scaleX, sy = look.scaleY;
        fitScale(box.width, box.height, sx, sy);
        const double px0 = std::floor(box.x * sx) - pad, py0 = std::floor(box.y * sy) - pad;
        const double px1 = std::ceil(box.right() * sx) + pad,
                     py1 = std::ceil(box.bottom() * sy) + pad;
        return blank(int(px1 - px0), int(py1 - py0), px0 / sx, py0 / sy, sx, sy, memory);
    }
    // The look's translation is dropped, so the same turn gives the same pixels wherever the
    // object stands; the raster's own offset is put in below.
    rt::Matrix m = *look.turn;
    m.tx = m.ty = 0;
    rt::Rect b = m.apply(box);
    // One factor for both axes, unlike fitScale, so that angles survive: bounds 8192 wide give
    // 0.5. The floor of 1.0 avoids dividing by an empty side.
    const double fit =
        std::min({1.0, kMaxSide / std::max(1.0, b.width), kMaxSide / std::max(1.0, b.height)});
    if (fit < 1) {
        m = rt::Matrix{fit, 0, 0, fit, 0, 0} * m;
        b = m.apply(box);
    }
    const double px0 = std::floor(b.x) - pad, py0 = std::floor(b.y) - pad;
    const double px1 = std::ceil(b.right()) + pad, py1 = std::ceil(b.bottom()) + pad;
    Raster r = blank(int(px1 - px0), int(py1 - py0), 0, 0, std::hypot(m.a, m.b),
                     std::hypot(m.c, m.d), memory);
    // Moves the padded bounds' corner to pixel (0, 0). toPixels() returns this matrix as it is, so
    // the zero origin given to blank plays no part in it.
    m.tx = -px0;
    m.ty = -py0;
    r.turned = m;
    return r;
}

// --- Tiles ---

void Tiles::reset(int w, int h) {
    // Sides round up, so a width of kSize + 1 takes two columns. Tiles start as Mixed, which
    // promises nothing about their pixels until classify has read them.
    width = w;
    height = h;
    cols = (w + kSize - 1) / kSize;
    rows = (h + kSize - 1) / kSize;
    kinds.assign(std::size_t(cols) * rows, Mixed);
}

// Reclassifies the tiles that the given area touches, reading each of them whole and not just the
// part inside the area. px must therefore be the raster's first pixel, not the area's.
void Tiles::classify(const std::uint32_t* px, int stride, int ax, int ay, int aw, int ah) {
    const int c0 = std::max(0, ax / kSize), r0 = std::max(0, ay / kSize);
    const int c1 = std::min(cols, (ax + aw + kSize - 1) / kSize);
    const int r1 = std::min(rows, (ay + ah + kSize - 1) / kSize);
    for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) {
            // The OR of the alphas is 0 only if all are 0, and the AND is 255 only if all are 255.
            // Alphas 255 and 127 give 255 and 127, hence Mixed.
            std::uint32_t any = 0, all = 0xff000000u;
            const int x1 = std::min(width, (c + 1) * kSize), y1 = std::min(height, (r + 1) * kSize);
            for (int y = r * kSize; y < y1; ++y) {
                const std::uint32_t* row = px + std::size_t(y) * stride;
                for (int x = c * kSize; x < x1; ++x) {
                    any |= row[x];
                    all &= row[x];
                }
            }
            kinds[std::size_t(r) * cols + c] = (any >> 24) == 0      ? Empty
                                               : (all >> 24) == 0xff ? Opaque
                                                                     : Mixed;
        }
    }
}

// --- Raster ---

rt::Matrix Raster::toPixels() const {
    if (turned) return *turned;
    return {scaleX, 0, 0, scaleY, -originX * scaleX, -originY * scaleY};
}

// Maps by origin and scale alone, so it takes an unturned raster. Points outside give 0. The sign
// is tested before the cast, which would turn -0.5 into pixel 0; written as a negation, the test
// also turns away NaN.
int Raster::alphaAt(rt::Point p) const {
    const double fx = (p.x - originX) * scaleX, fy = (p.y - originY) * scaleY;
    if (!(fx >= 0 && fy >= 0)) return 0;
    const int x = int(fx), y = int(fy);
    if (x >= width || y >= height) return 0;
    return int(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] >> 24);
}

// Rounds up to steps of 1/4 as far as 2, 1/2 as far as 4, then whole numbers up to 8, so nearby
// scales share a raster: 1.1 gives 1.25, 2.3 gives 2.5, 5.2 gives 6. The 1e-6 keeps rounding noise
// just above a step from reaching the next one. Zero, negative and NaN give 0, on which planLeaf
// gives up.
double scaleBucket(double s) {
    if (!(s > 0)) return 0;
    if (s <= 0.25) return 0.25;
    if (s <= 2) return std::ceil(s * 4 - 1e-6) / 4;
    if (s <= 4) return std::ceil(s * 2 - 1e-6) / 2;
    return std::min(8.0, std::ceil(s - 1e-6));
}

// A steady scale is kept to the nearest 1/4096 instead of a coarse step. The lower bound keeps a
// tiny positive scale from rounding to 0, which would mean nothing to draw.
double rasterScale(double s, bool steady) {
    if (!steady) return scaleBucket(s);
    if (!(s > 0)) return 0;
    return std::clamp(std::round(s * 4096) / 4096, 1.0 / 4096, 8.0);
}

// --- keys ---

void KeyHash::add(std::uint64_t v) {
    // The earlier state enters each step, so the order of the added values matters.
    h_ = mix(h_ ^ (v + 0x9e3779b97f4a7c15ull + (h_ << 6)));
}

// Negative zero has other bits than zero yet equals it, so both are added as 0.0. Other values
// count to the last bit; callers round first where near values should match.
void KeyHash::add(double v) {
    add(std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v));
}

// std::hash promises equal results only within one run of the program, so keys holding strings are
// to be compared only within that run.
void KeyHash::add(const std::string& s) {
    add(std::uint64_t(std::hash<std::string>{}(s)));
    add(std::uint64_t(s.size()));
}

// The leading number sets the kinds apart: 1 here, 2 for shapes, 3 for texts, 4 for bitmaps. A
// drawing is known by its path and size; the contents of its file do not count.
std::uint64_t drawingContent(const rt::DrawingAsset& a) {
    KeyHash k;
    k.add(std::uint64_t(1));
    k.add(a.path);
    k.add(a.width);
    k.add(a.height);
    return k.value();
}

std::uint64_t shapeSeed() {
    KeyHash k;
    k.add(std::uint64_t(2));
    return k.value();
}

// Takes the key so far, first shapeSeed()'s, and returns the next, so the same commands in another
// order give another key.
std::uint64_t foldCommand(std::uint64_t key, const rt::Shape::Command& c) {
    // Coordinates to 1/1024 of a unit, so that a circle given by its centre
    // and one given by its box key alike despite rounding.
    auto q = [](double v) { return double(std::llround(v * 1024)); };
    KeyHash k;
    k.add(key);
    k.add(std::uint64_t(c.kind));
    k.add(q(c.box.x));
    k.add(q(c.box.y));
    k.add(q(c.box.width));
    k.add(q(c.box.height));
    if (c.kind == rt::Shape::Command::Kind::RoundRect) k.add(q(c.radius));
    if (c.kind == rt::Shape::Command::Kind::Polygon) {
        // The count goes in before the points, which keeps lists of different lengths apart.
        k.add(std::uint64_t(c.points.size()));
        for (const rt::Point& p : c.points) {
            k.add(q(p.x));
            k.add(q(p.y));
        }
    }
    // Colours count only where they are drawn.
    k.add(std::uint64_t(c.filled));
    if (c.filled) {
        k.add(std::uint64_t(c.fill));
        k.add(c.fillAlpha);
    }
    // Any width of zero or less keys as 0, and the stroke's colour is then left out, as nothing is
    // stroked.
    k.add(c.strokeWidth > 0 ? c.strokeWidth : 0.0);
    if (c.strokeWidth > 0) k.add(std::uint64_t(c.stroke));
    return k.value();
}

// Covers the text, format, language and size that lookOfLeaf copies into a look. A further
// property that changes the drawn text must be added here too, or two different texts would share
// a key.
std::uint64_t textContent(const std::string& text, const rt::TextFormat& f,
                          const std::string& language, double width, double height) {
    KeyHash k;
    k.add(std::uint64_t(3));
    k.add(text);
    k.add(f.font);
    k.add(f.size);
    k.add(std::uint64_t(f.color));
    k.add(std::uint64_t(f.bold));
    k.add(std::uint64_t(f.align));
    k.add(language);
    k.add(width);
    k.add(height);
    return k.value();
}

std::uint64_t bitmapContent(const std::vector<unsigned char>& png) {
    KeyHash k;
    k.add(std::uint64_t(4));
    k.add(std::uint64_t(std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(png.data()), png.size()))));
    k.add(std::uint64_t(png.size()));
    return k.value();
}

// A plain alpha multiplier is taken out of the pixels and handed back apart, so leaves that differ
// only in it can share a raster. With an alpha offset the two cannot be parted, and the whole
// transform stays in the pixels.
SplitColor splitColor(const rt::ColorTransform& ct) {
    SplitColor s;
    s.pixels = ct;
    if (ct.alphaOffset == 0) {
        s.alpha = ct.alphaMultiplier;
        s.pixels.alphaMultiplier = 1;
    }
    return s;
}

// Fills in only what is drawn. Scale, turn, colour, filters and opacity keep their defaults for
// the caller to set, as does the whole look when the object is none of these types.
Look lookOfLeaf(const rt::DisplayObject& o) {
    Look look;
    if (auto* d = dynamic_cast<const rt::Drawing*>(&o)) {
        look.kind = Look::Kind::Drawing;
        look.drawing = d->assetPtr();
    } else if (auto* s = dynamic_cast<const rt::Shape*>(&o)) {
        look.kind = Look::Kind::Shape;
        look.shape = s->commands();
    } else if (auto* t = dynamic_cast<const rt::TextField*>(&o)) {
        look.kind = Look::Kind::Text;
        look.text = t->text();
        look.format = t->format();
        look.language = t->language();
        look.width = t->width();
        look.height = t->height();
    } else if (auto* b = dynamic_cast<const rt::Bitmap*>(&o)) {
        look.kind = Look::Kind::Bitmap;
        look.png = std::make_shared<const std::vector<unsigned char>>(b->png());
    }
    return look;
}

// Whatever changes the pixels must be in the key. The turn's translation is left out because
// rasterFor drops it.
std::uint64_t lookKey(std::uint64_t content, const rt::ColorTransform& ct,
                      const std::vector<rt::DropShadowFilter>& filters, double sx, double sy,
                      const rt::Matrix* turn, double opacity) {
    KeyHash k;
    k.add(content);
    if (!ct.isIdentity()) {
        k.add(ct.redMultiplier);
        k.add(ct.greenMultiplier);
        k.add(ct.blueMultiplier);
        k.add(ct.alphaMultiplier);
        k.add(ct.redOffset);
        k.add(ct.greenOffset);
        k.add(ct.blueOffset);
        k.add(ct.alphaOffset);
    }
    for (const auto& f : filters) {
        k.add(f.distance);
        k.add(f.angle);
        k.add(std::uint64_t(f.color));
        k.add(f.alpha);
        k.add(f.blurX);
        k.add(f.blurY);
        k.add(f.strength);
    }
    k.add(sx);
    k.add(sy);
    // The 5 here and the 6 below mark optional parts, so that a turn's values are not taken for an
    // opacity. An opacity of 1 adds nothing.
    if (turn) {
        k.add(std::uint64_t(5));
        k.add(turn->a);
        k.add(turn->b);
        k.add(turn->c);
        k.add(turn->d);
    }
    if (opacity != 1) {
        k.add(std::uint64_t(6));
        k.add(opacity);
    }
    return k.value();
}

bool commandShows(const rt::Shape::Command& c) {
    return (c.filled && c.fillAlpha >= kVisibleAlpha) || c.strokeWidth > 0;
}

// An early return leaves the key unset: for content 0, a scale that is not positive, or a baked
// opacity that rounds to 0.
LeafPlan planLeaf(std::uint64_t content, const rt::Matrix& m, const rt::ColorTransform& ct,
                  double alpha, const std::vector<rt::DropShadowFilter>& filters, bool steady,
                  bool bake) {
    LeafPlan plan;
    plan.steady = steady;
    if (!content) return plan;
    // Lengths of the transformed unit axes, so a turn does not affect the scale: a quarter turn at
    // double size has a = 0, b = 2 and gives 2.
    const double ox = std::hypot(m.a, m.b), oy = std::hypot(m.c, m.d);
    plan.sx = rasterScale(ox, steady);
    plan.sy = rasterScale(oy, steady);
    if (!(plan.sx > 0 && plan.sy > 0)) return plan;
    const SplitColor split = splitColor(ct);
    plan.pixels = split.pixels;
    plan.alpha = split.alpha * alpha;
    if (steady && bake) {
        // Turned or mirrored: the turn to 1/4096, as the scale.
        auto q = [](double v) { return std::round(v * 4096) / 4096; };
        const rt::Matrix t{q(m.a), q(m.b), q(m.c), q(m.d), 0, 0};
        // The signs are tested because a half turn has b = c = 0 with a and d negative. Rounding
        // drops noise: b = 0.0001 becomes 0. The turn is kept only if the matrix does not collapse
        // to a line and its scale is within rasterScale's limit of 8.
        const bool turned = t.b != 0 || t.c != 0 || t.a < 0 || t.d < 0;
        // Drop shadows keep their direction on screen: drawn unturned.
        if (turned && filters.empty() && std::abs(t.a * t.d - t.b * t.c) > 1e-6 &&
            std::max(ox, oy) <= 8)
            plan.turn = t;
        const double a = std::clamp(plan.alpha, 0.0, 1.0);
        // Opacity moves into the pixels and plan.alpha becomes 1, or it would be applied twice.
        // Rounded to 255ths it takes few values: 0.5 becomes 128/255, from which rasterise gets
        // 128 again.
        if (a < 1) {
            plan.opacity = std::round(a * 255) / 255;
            plan.alpha = 1;
            if (plan.opacity <= 0) return plan;
        }
    }
    // Built from plan.pixels, not ct, so an alpha left in the plan does not split the key.
    plan.key = lookKey(content, plan.pixels, filters, plan.sx, plan.sy,
                       plan.turn ? &*plan.turn : nullptr, plan.opacity);
    return plan;
}

// --- drawing ---

Raster rasterise(const Look& look, JobGroup* jobs, const PixelSource& memory) {
    Raster r;
    switch (look.kind) {
        case Look::Kind::Drawing:
        case Look::Kind::Text:
            if (look.kind == Look::Kind::Drawing && !look.drawing) break;
            // Pictures come unturned; a turned or mirrored one is turned
            // here, so that every build turns them alike.
            if (look.turn) {
                // The plain picture takes the lengths of the turn's axes as its scales, so turning
                // it afterwards does not also resize it, unless rasterFor has to reduce a raster
                // that is too large.
                Look plain = look;
                plain.turn.reset();
                plain.scaleX = std::hypot(look.turn->a, look.turn->b);
                plain.scaleY = std::hypot(look.turn->c, look.turn->d);
                r = turned(drawPicture(plain, jobs), look);
            } else {
                r = drawPicture(look, jobs, memory);
            }
            break;
        case Look::Kind::Shape:
            r = drawShape(look);
            break;
        case Look::Kind::Bitmap:
            r = drawBitmap(look);
            break;
    }
    if (r.empty()) return r;
    // Tiles a picture came with (read from a pack) hold while nothing
    // changes its pixels here.
    bool classified = r.tiles.fits(r.width, r.height);
    // The order matters: shadows are cast from the recoloured picture without being recoloured
    // themselves, and opacity then fades picture and shadow together.
    if (!look.color.isIdentity()) {
        applyColor(r, look.color);
        classified = false;
    }
    for (const auto& f : look.filters) {
        r = withDropShadow(r, f);
        classified = false;
    }
    if (look.opacity < 1) {
        const unsigned a = unsigned(std::lround(std::clamp(look.opacity, 0.0, 1.0) * 255));
        for (std::uint32_t& px : r.pixels) px = scalePixel(px, a);
        classified = false;
    }
    if (!classified) {
        r.tiles.reset(r.width, r.height);
        r.tiles.classify(r.pixels.data(), r.width, 0, 0, r.width, r.height);
    }
    return r;
}

// Works on straight colour: channels are divided by the old alpha and multiplied by the new one
// afterwards. Red 64 at alpha 128 is 127.5, rounds to 128, and returns to 64 when nothing changes.
// A fully transparent pixel counts as black, so offsets can make it visible.
void applyColor(Raster& r, const rt::ColorTransform& ct) {
    for (std::uint32_t& px : r.pixels) {
        const unsigned a = px >> 24;
        double cr = 0, cg = 0, cb = 0;
        if (a > 0) {
            cr = ((px >> 16) & 0xff) * 255.0 / a;
            cg = ((px >> 8) & 0xff) * 255.0 / a;
            cb = (px & 0xff) * 255.0 / a;
        }
        const std::uint8_t na = clampByte(a * ct.alphaMultiplier + ct.alphaOffset);
        const std::uint8_t nr = clampByte(cr * ct.redMultiplier + ct.redOffset);
        const std::uint8_t ng = clampByte(cg * ct.greenMultiplier + ct.greenOffset);
        const std::uint8_t nb = clampByte(cb * ct.blueMultiplier + ct.blueOffset);
        auto pm = [na](std::uint8_t c) { return std::uint32_t((c * na + 127) / 255); };
        px = (std::uint32_t(na) << 24) | (pm(nr) << 16) | (pm(ng) << 8) | pm(nb);
    }
}

// Returns a larger raster with the shadow beneath the source. The result carries no turn, so src
// must be unturned; planLeaf sets no turn when there are filters.
Raster withDropShadow(const Raster& src, const rt::DropShadowFilter& f) {
    if (src.empty()) return src;
    const double rad = f.angle * M_PI / 180.0;
    const int dx = int(std::lround(f.distance * std::cos(rad) * src.scaleX));
    const int dy = int(std::lround(f.distance * std::sin(rad) * src.scaleY));
    const int rx = std::max(0, int(std::lround(f.blurX * src.scaleX / 2)));
    const int ry = std::max(0, int(std::lround(f.blurY * src.scaleY / 2)));
    // Room for the offset, for two blurs that each spread by the radius, and one pixel more: dx =
    // 6 and rx = 2 give 11. The displaced alpha thus never falls outside the buffers.
    const int padX = std::abs(dx) + 2 * rx + 1, padY = std::abs(dy) + 2 * ry + 1;
    const int w = src.width + 2 * padX, h = src.height + 2 * padY;
    // The origin moves back by the padding in object units, so the source stays where it was.
    Raster out = blank(w, h, src.originX - padX / src.scaleX, src.originY - padY / src.scaleY,
                       src.scaleX, src.scaleY);

    // The source's alpha, displaced, blurred twice in each direction.
    std::vector<float> a(std::size_t(w) * h, 0.f), b(std::size_t(w) * h, 0.f);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            a[std::size_t(y + padY + dy) * w + (x + padX + dx)] =
                float(src.pixels[std::size_t(y) * src.width + x] >> 24);
    // Rows go from a to b and columns from b back to a, so each pass ends with its result in a.
    // The second pass turns the box's flat profile into a sloped one.
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            boxBlur(&a[std::size_t(y) * w], &b[std::size_t(y) * w], w, 1, rx);
        for (int x = 0; x < w; ++x) boxBlur(&b[x], &a[x], h, w, ry);
    }
    // Strength may exceed 1 and deepen the shadow; clampByte then stops it at 255.
    const double gain = std::clamp(f.alpha, 0.0, 1.0) * std::max(0.0, f.strength);
    const unsigned sr = (f.color >> 16) & 0xff, sg = (f.color >> 8) & 0xff, sb = f.color & 0xff;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const unsigned sa = clampByte(a[std::size_t(y) * w + x] * gain);
            std::uint32_t shadow = (sa << 24) | (((sr * sa + 127) / 255) << 16) |
                                   (((sg * sa + 127) / 255) << 8) | ((sb * sa + 127) / 255);
            const int ox = x - padX, oy = y - padY;
            std::uint32_t top = 0;
            if (ox >= 0 && oy >= 0 && ox < src.width && oy < src.height)
                top = src.pixels[std::size_t(oy) * src.width + ox];
            // The source lies over the shadow, which shows only as far as the source is
            // transparent. Alpha 128 over a shadow of 100 gives 128 + (100 * 127 + 127) / 255 =
            // 178.
            const unsigned inv = 255 - (top >> 24);
            auto ch = [&](int shift) {
                const unsigned t = (top >> shift) & 0xff, s = (shadow >> shift) & 0xff;
                return std::min(255u, t + (s * inv + 127) / 255) << shift;
            };
            out.pixels[std::size_t(y) * w + x] = ch(24) | ch(16) | ch(8) | ch(0);
        }
    }
    return out;
}

}  // namespace render
