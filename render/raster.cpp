#include "render/raster.h"

#include "render/png.h"
#include "render/shape_fill.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <iostream>

namespace render {

namespace {

// Largest side of one raster in pixels; bigger objects are drawn coarser.
constexpr int kMaxSide = 4096;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct GObjectDeleter {
    void operator()(void* o) const { g_object_unref(o); }
};
struct FontDeleter {
    void operator()(PangoFontDescription* d) const { pango_font_description_free(d); }
};
struct AttrDeleter {
    void operator()(PangoAttrList* a) const { pango_attr_list_unref(a); }
};
struct FontOptionsDeleter {
    void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

std::uint64_t mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xbf58476d1ce4e5b9ull;
    x ^= x >> 27;
    x *= 0x94d049bb133111ebull;
    x ^= x >> 31;
    return x;
}

// An empty raster of w x h pixels covering the local rectangle from (x0, y0).
Raster blank(int w, int h, double x0, double y0, double sx, double sy) {
    Raster r;
    r.width = std::max(0, w);
    r.height = std::max(0, h);
    r.pixels.assign(std::size_t(r.width) * std::size_t(r.height), 0u);
    r.originX = x0;
    r.originY = y0;
    r.scaleX = sx;
    r.scaleY = sy;
    return r;
}

Surface surfaceOf(Raster& r) {
    return Surface(
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(r.pixels.data()),
                                            CAIRO_FORMAT_ARGB32, r.width, r.height, r.width * 4));
}

// The scale actually used: the requested one, reduced so the raster stays
// within kMaxSide pixels.
void fitScale(double w, double h, double& sx, double& sy) {
    if (w * sx > kMaxSide) sx = kMaxSide / w;
    if (h * sy > kMaxSide) sy = kMaxSide / h;
}

// A raster for the local rectangle box as the look draws it (at its scale,
// or turned), with pad pixels around it; the context maps object
// coordinates to its pixels.
Raster rasterFor(rt::Rect box, const Look& look, int pad) {
    if (!look.turn) {
        double sx = look.scaleX, sy = look.scaleY;
        fitScale(box.width, box.height, sx, sy);
        const double px0 = std::floor(box.x * sx) - pad, py0 = std::floor(box.y * sy) - pad;
        const double px1 = std::ceil(box.right() * sx) + pad,
                     py1 = std::ceil(box.bottom() * sy) + pad;
        return blank(int(px1 - px0), int(py1 - py0), px0 / sx, py0 / sy, sx, sy);
    }
    rt::Matrix m = *look.turn;
    m.tx = m.ty = 0;
    rt::Rect b = m.apply(box);
    const double fit =
        std::min({1.0, kMaxSide / std::max(1.0, b.width), kMaxSide / std::max(1.0, b.height)});
    if (fit < 1) {
        m = rt::Matrix{fit, 0, 0, fit, 0, 0} * m;
        b = m.apply(box);
    }
    const double px0 = std::floor(b.x) - pad, py0 = std::floor(b.y) - pad;
    const double px1 = std::ceil(b.right()) + pad, py1 = std::ceil(b.bottom()) + pad;
    Raster r =
        blank(int(px1 - px0), int(py1 - py0), 0, 0, std::hypot(m.a, m.b), std::hypot(m.c, m.d));
    m.tx = -px0;
    m.ty = -py0;
    r.turned = m;
    return r;
}

Context contextFor(Raster& r, cairo_surface_t* s) {
    Context cr(cairo_create(s));
    const rt::Matrix m = r.toPixels();
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_set_matrix(cr.get(), &cm);
    return cr;
}

void setRgb(cairo_t* cr, std::uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xff) / 255.0, ((rgb >> 8) & 0xff) / 255.0,
                          (rgb & 0xff) / 255.0, alpha);
}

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

Raster drawDrawing(const Look& look) {
    const rt::DrawingAsset& a = *look.drawing;
    if (a.width <= 0 || a.height <= 0) return {};
    // Through the files the drawing came from: a package needs no real folder.
    const rt::Files& files = a.files ? *a.files : *rt::diskFiles();
    std::string why;
    const std::optional<std::string> bytes = files.read(a.path, &why);
    if (!bytes) {
        std::cerr << "fumbo: cannot read drawing " << a.path << ": " << why << "\n";
        return {};
    }
    GError* error = nullptr;
    std::unique_ptr<RsvgHandle, GObjectDeleter> svg(rsvg_handle_new_from_data(
        reinterpret_cast<const guint8*>(bytes->data()), gsize(bytes->size()), &error));
    if (!svg) {
        std::cerr << "fumbo: cannot read drawing " << a.path << ": "
                  << (error ? error->message : "unknown error") << "\n";
        if (error) g_error_free(error);
        return {};
    }
    Raster r = rasterFor({0, 0, a.width, a.height}, look, 0);
    Surface s = surfaceOf(r);
    Context cr = contextFor(r, s.get());
    const RsvgRectangle viewport{0, 0, a.width, a.height};
    if (!rsvg_handle_render_document(svg.get(), cr.get(), &viewport, &error)) {
        std::cerr << "fumbo: cannot draw " << a.path << ": "
                  << (error ? error->message : "unknown error") << "\n";
        if (error) g_error_free(error);
    }
    cairo_surface_flush(s.get());
    return r;
}

const char* cjkFace(const std::string& lang) {
    auto starts = [&](const char* p) { return lang.rfind(p, 0) == 0; };
    if (starts("ja")) return "Noto Sans CJK JP";
    if (starts("ko")) return "Noto Sans CJK KR";
    if (starts("zh-TW") || starts("zh-HK") || starts("zh-MO") || starts("zh-Hant"))
        return "Noto Sans CJK TC";
    return "Noto Sans CJK SC";
}

// A layout of the text on cr, in object units (one unit = one pixel at scale 1).
std::unique_ptr<PangoLayout, GObjectDeleter> layoutText(cairo_t* cr, const std::string& text,
                                                        const rt::TextFormat& f,
                                                        const std::string& lang, double width) {
    std::unique_ptr<PangoLayout, GObjectDeleter> layout(pango_cairo_create_layout(cr));
    PangoContext* ctx = pango_layout_get_context(layout.get());
    // The same layout at every scale: no hinted metrics, unrounded positions.
    std::unique_ptr<cairo_font_options_t, FontOptionsDeleter> opts(cairo_font_options_create());
    cairo_font_options_set_hint_metrics(opts.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(opts.get(), CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_antialias(opts.get(), CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, opts.get());
    pango_context_set_round_glyph_positions(ctx, FALSE);
    PangoLanguage* language = pango_language_from_string(lang.c_str());
    pango_context_set_language(ctx, language);
    pango_layout_context_changed(layout.get());

    std::unique_ptr<PangoFontDescription, FontDeleter> desc(pango_font_description_new());
    pango_font_description_set_family(desc.get(), fontFamilies(f, lang).c_str());
    pango_font_description_set_absolute_size(desc.get(), std::max(1.0, f.size) * PANGO_SCALE);
    pango_font_description_set_weight(desc.get(), f.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_layout_set_font_description(layout.get(), desc.get());

    std::unique_ptr<PangoAttrList, AttrDeleter> attrs(pango_attr_list_new());
    pango_attr_list_insert(attrs.get(), pango_attr_language_new(language));
    pango_layout_set_attributes(layout.get(), attrs.get());

    pango_layout_set_width(layout.get(), int(std::max(1.0, width) * PANGO_SCALE));
    pango_layout_set_wrap(layout.get(), PANGO_WRAP_WORD_CHAR);
    switch (f.align) {
        case rt::TextFormat::Align::Left:
            pango_layout_set_alignment(layout.get(), PANGO_ALIGN_LEFT);
            break;
        case rt::TextFormat::Align::Centre:
            pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
            break;
        case rt::TextFormat::Align::Right:
            pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT);
            break;
    }
    pango_layout_set_text(layout.get(), text.c_str(), int(text.size()));
    return layout;
}

// Space between a text field's box and its text.
constexpr double kGutter = 2;

Raster drawText(const Look& look) {
    if (look.width <= 0 || look.height <= 0) return {};
    Raster r = rasterFor({0, 0, look.width, look.height}, look, 0);
    if (look.text.empty()) return r;
    Surface s = surfaceOf(r);
    // Laid out unscaled, so that a text shaped at one scale wraps and
    // spaces alike at any other (a stretched context would measure its
    // glyphs by the stretch), then drawn at the raster's scale.
    Context plain(cairo_create(s.get()));
    auto layout =
        layoutText(plain.get(), look.text, look.format, look.language, look.width - 2 * kGutter);
    Context cr = contextFor(r, s.get());
    cairo_rectangle(cr.get(), 0, 0, look.width, look.height);
    cairo_clip(cr.get());
    setRgb(cr.get(), look.format.color, 1);
    cairo_move_to(cr.get(), kGutter, kGutter);
    pango_cairo_show_layout(cr.get(), layout.get());
    cairo_surface_flush(s.get());
    return r;
}

// The source's premultiplied pixel (x, y), transparent outside it.
std::uint32_t texel(const Image& src, int x, int y) {
    if (x < 0 || y < 0 || x >= src.width || y >= src.height) return 0;
    return src.pixels[std::size_t(y) * std::size_t(src.width) + std::size_t(x)];
}

// Draws an image of one object unit per pixel into a raster through the
// raster's map: each pixel the mean of bilinear samples spread over its
// footprint in the image (one when enlarging, more when shrinking).
void resample(const Image& src, Raster& dst) {
    const rt::Matrix inv = dst.toPixels().inverted();
    auto taps = [](double a, double b) {
        return std::clamp(int(std::ceil(std::hypot(a, b) - 1e-9)), 1, 16);
    };
    const int nx = taps(inv.a, inv.b), ny = taps(inv.c, inv.d);
    const double weight = 1.0 / (nx * ny);
    for (int y = 0; y < dst.height; ++y) {
        for (int x = 0; x < dst.width; ++x) {
            double sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < ny; ++j) {
                for (int i = 0; i < nx; ++i) {
                    const rt::Point p =
                        inv.apply(rt::Point{x + (i + 0.5) / nx, y + (j + 0.5) / ny});
                    // Pixel centres lie at half units.
                    const double fx = p.x - 0.5, fy = p.y - 0.5;
                    if (!(fx > -1 && fy > -1 && fx < src.width && fy < src.height)) continue;
                    const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
                    const double tx = fx - x0, ty = fy - y0;
                    const std::uint32_t q[4] = {texel(src, x0, y0), texel(src, x0 + 1, y0),
                                                texel(src, x0, y0 + 1), texel(src, x0 + 1, y0 + 1)};
                    const double w[4] = {(1 - tx) * (1 - ty), tx * (1 - ty), (1 - tx) * ty,
                                         tx * ty};
                    for (int k = 0; k < 4; ++k)
                        for (int ch = 0; ch < 4; ++ch)
                            sum[ch] += w[k] * ((q[k] >> (8 * ch)) & 0xff);
                }
            }
            std::uint32_t px = 0;
            for (int ch = 0; ch < 4; ++ch)
                px |= std::uint32_t(std::lround(std::min(255.0, sum[ch] * weight))) << (8 * ch);
            dst.pixels[std::size_t(y) * std::size_t(dst.width) + std::size_t(x)] = px;
        }
    }
}

Raster drawBitmap(const Look& look) {
    if (!look.png) return {};
    const std::optional<Image> img = decodePng(*look.png);
    if (!img) return {};
    Raster r = rasterFor({0, 0, double(img->width), double(img->height)}, look, 0);
    resample(*img, r);
    return r;
}

// A raster drawn unturned, turned (or mirrored) as the look says. The SVG
// library cannot draw every drawing through a mirrored map: drawings are
// drawn unturned at the look's scale, then turned (a mirror moves whole
// pixels).
Raster turned(const Raster& plain, const Look& look) {
    if (plain.empty()) return plain;
    Raster out = rasterFor(plain.localRect(), look, 1);
    Surface s = surfaceOf(out);
    Context cr(cairo_create(s.get()));
    const rt::Matrix m = out.toPixels() * plain.toLocal();
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_set_matrix(cr.get(), &cm);
    Surface src(cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(plain.pixels.data())),
        CAIRO_FORMAT_ARGB32, plain.width, plain.height, plain.width * 4));
    cairo_set_source_surface(cr.get(), src.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr.get()), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr.get(), 0, 0, plain.width, plain.height);
    cairo_fill(cr.get());
    cairo_surface_flush(s.get());
    return out;
}

std::uint8_t clampByte(double v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Running box blur of radius r over n values spaced by step, into out.
void boxBlur(const float* in, float* out, int n, int step, int r) {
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

// --- Tiles ---

void Tiles::reset(int w, int h) {
    width = w;
    height = h;
    cols = (w + kSize - 1) / kSize;
    rows = (h + kSize - 1) / kSize;
    kinds.assign(std::size_t(cols) * rows, Mixed);
}

void Tiles::classify(const std::uint32_t* px, int stride, int ax, int ay, int aw, int ah) {
    const int c0 = std::max(0, ax / kSize), r0 = std::max(0, ay / kSize);
    const int c1 = std::min(cols, (ax + aw + kSize - 1) / kSize);
    const int r1 = std::min(rows, (ay + ah + kSize - 1) / kSize);
    for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) {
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

int Raster::alphaAt(rt::Point p) const {
    const double fx = (p.x - originX) * scaleX, fy = (p.y - originY) * scaleY;
    if (!(fx >= 0 && fy >= 0)) return 0;
    const int x = int(fx), y = int(fy);
    if (x >= width || y >= height) return 0;
    return int(pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)] >> 24);
}

double scaleBucket(double s) {
    if (!(s > 0)) return 0;
    if (s <= 0.25) return 0.25;
    if (s <= 2) return std::ceil(s * 4 - 1e-6) / 4;
    if (s <= 4) return std::ceil(s * 2 - 1e-6) / 2;
    return std::min(8.0, std::ceil(s - 1e-6));
}

double rasterScale(double s, bool steady) {
    if (!steady) return scaleBucket(s);
    if (!(s > 0)) return 0;
    return std::clamp(std::round(s * 4096) / 4096, 1.0 / 4096, 8.0);
}

// --- keys ---

void KeyHash::add(std::uint64_t v) {
    h_ = mix(h_ ^ (v + 0x9e3779b97f4a7c15ull + (h_ << 6)));
}

void KeyHash::add(double v) {
    add(std::bit_cast<std::uint64_t>(v == 0 ? 0.0 : v));
}

void KeyHash::add(const std::string& s) {
    add(std::uint64_t(std::hash<std::string>{}(s)));
    add(std::uint64_t(s.size()));
}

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
    k.add(c.strokeWidth > 0 ? c.strokeWidth : 0.0);
    if (c.strokeWidth > 0) k.add(std::uint64_t(c.stroke));
    return k.value();
}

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

SplitColor splitColor(const rt::ColorTransform& ct) {
    SplitColor s;
    s.pixels = ct;
    if (ct.alphaOffset == 0) {
        s.alpha = ct.alphaMultiplier;
        s.pixels.alphaMultiplier = 1;
    }
    return s;
}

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

LeafPlan planLeaf(std::uint64_t content, const rt::Matrix& m, const rt::ColorTransform& ct,
                  double alpha, const std::vector<rt::DropShadowFilter>& filters, bool steady,
                  bool bake) {
    LeafPlan plan;
    if (!content) return plan;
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
        const bool turned = t.b != 0 || t.c != 0 || t.a < 0 || t.d < 0;
        // Drop shadows keep their direction on screen: drawn unturned.
        if (turned && filters.empty() && std::abs(t.a * t.d - t.b * t.c) > 1e-6 &&
            std::max(ox, oy) <= 8)
            plan.turn = t;
        const double a = std::clamp(plan.alpha, 0.0, 1.0);
        if (a < 1) {
            plan.opacity = std::round(a * 255) / 255;
            plan.alpha = 1;
            if (plan.opacity <= 0) return plan;
        }
    }
    plan.key = lookKey(content, plan.pixels, filters, plan.sx, plan.sy,
                       plan.turn ? &*plan.turn : nullptr, plan.opacity);
    return plan;
}

// --- drawing ---

Raster rasterise(const Look& look) {
    Raster r;
    switch (look.kind) {
        case Look::Kind::Drawing:
            if (!look.drawing) break;
            if (look.turn) {
                Look plain = look;
                plain.turn.reset();
                plain.scaleX = std::hypot(look.turn->a, look.turn->b);
                plain.scaleY = std::hypot(look.turn->c, look.turn->d);
                r = turned(drawDrawing(plain), look);
            } else {
                r = drawDrawing(look);
            }
            break;
        case Look::Kind::Shape:
            r = drawShape(look);
            break;
        case Look::Kind::Text:
            r = drawText(look);
            break;
        case Look::Kind::Bitmap:
            r = drawBitmap(look);
            break;
    }
    if (r.empty()) return r;
    if (!look.color.isIdentity()) applyColor(r, look.color);
    for (const auto& f : look.filters) r = withDropShadow(r, f);
    if (look.opacity < 1) {
        const unsigned a = unsigned(std::lround(std::clamp(look.opacity, 0.0, 1.0) * 255));
        for (std::uint32_t& px : r.pixels) px = scalePixel(px, a);
    }
    r.tiles.reset(r.width, r.height);
    r.tiles.classify(r.pixels.data(), r.width, 0, 0, r.width, r.height);
    return r;
}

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

Raster withDropShadow(const Raster& src, const rt::DropShadowFilter& f) {
    if (src.empty()) return src;
    const double rad = f.angle * M_PI / 180.0;
    const int dx = int(std::lround(f.distance * std::cos(rad) * src.scaleX));
    const int dy = int(std::lround(f.distance * std::sin(rad) * src.scaleY));
    const int rx = std::max(0, int(std::lround(f.blurX * src.scaleX / 2)));
    const int ry = std::max(0, int(std::lround(f.blurY * src.scaleY / 2)));
    const int padX = std::abs(dx) + 2 * rx + 1, padY = std::abs(dy) + 2 * ry + 1;
    const int w = src.width + 2 * padX, h = src.height + 2 * padY;
    Raster out = blank(w, h, src.originX - padX / src.scaleX, src.originY - padY / src.scaleY,
                       src.scaleX, src.scaleY);

    // The source's alpha, displaced, blurred twice in each direction.
    std::vector<float> a(std::size_t(w) * h, 0.f), b(std::size_t(w) * h, 0.f);
    for (int y = 0; y < src.height; ++y)
        for (int x = 0; x < src.width; ++x)
            a[std::size_t(y + padY + dy) * w + (x + padX + dx)] =
                float(src.pixels[std::size_t(y) * src.width + x] >> 24);
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            boxBlur(&a[std::size_t(y) * w], &b[std::size_t(y) * w], w, 1, rx);
        for (int x = 0; x < w; ++x) boxBlur(&b[x], &a[x], h, w, ry);
    }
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

std::string fontFamilies(const rt::TextFormat& f, const std::string& lang) {
    const std::string face = f.font.empty() ? "Andika" : f.font;
    return face + "," + cjkFace(lang) + ",sans-serif";
}

int unknownGlyphs(const std::string& text, const rt::TextFormat& f, const std::string& lang,
                  double width) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    Context cr(cairo_create(s.get()));
    auto layout = layoutText(cr.get(), text, f, lang, width);
    return pango_layout_get_unknown_glyphs_count(layout.get());
}

bool TextFit::fits() const {
    if (unknownGlyphs > 0) return false;
    for (const Line& l : lines)
        if (l.overflow > 0) return false;
    return true;
}

TextFit fitText(const std::string& text, const rt::TextFormat& f, const std::string& lang,
                double width, double height) {
    TextFit fit;
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    Context cr(cairo_create(s.get()));
    // Laid out as drawText lays it out: inside the gutter, from its corner.
    auto layout = layoutText(cr.get(), text, f, lang, width - 2 * kGutter);
    fit.unknownGlyphs = pango_layout_get_unknown_glyphs_count(layout.get());
    std::unique_ptr<PangoLayoutIter, decltype(&pango_layout_iter_free)> iter(
        pango_layout_get_iter(layout.get()), &pango_layout_iter_free);
    PangoLayoutIter* it = iter.get();
    do {
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(it);
        PangoRectangle ink, logical;
        pango_layout_iter_get_line_extents(it, &ink, &logical);
        TextFit::Line l;
        l.text = text.substr(std::size_t(line->start_index), std::size_t(line->length));
        const double left = kGutter + double(ink.x) / PANGO_SCALE;
        const double top = kGutter + double(ink.y) / PANGO_SCALE;
        const double right = left + double(ink.width) / PANGO_SCALE;
        l.bottom = top + double(ink.height) / PANGO_SCALE;
        // A line without ink (an empty line) cannot be cut.
        if (ink.width > 0 && ink.height > 0)
            l.overflow = std::max({0.0, -left, -top, right - width, l.bottom - height});
        fit.lines.push_back(std::move(l));
    } while (pango_layout_iter_next_line(it));
    return fit;
}

}  // namespace render

// For the leak checker of sanitizer builds: fontconfig holds the patterns
// that pango caches for the life of the process through offsets rather than
// pointers, so the checker cannot see them held and would report them.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
