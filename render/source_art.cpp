// Pictures drawn from the artwork's sources: SVG drawings through librsvg
// and texts laid out and drawn through pango, onto cairo image surfaces.
// Only the full build has these libraries; the device build reads the same
// pictures from a picture pack made with them.
#include "render/source_art.h"

#include <cairo.h>
#include <librsvg/rsvg.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <optional>
#include <string_view>

#include "render/blend_row.h"
#include "render/parallel.h"
#include "render/svg_layers.h"
#include "runtime/files.h"

namespace render {

namespace {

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

Surface surfaceOf(Raster& r) {
    return Surface(
        cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(r.pixels.data()),
                                            CAIRO_FORMAT_ARGB32, r.width, r.height, r.width * 4));
}

// A context whose user space is the raster's object coordinates.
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

using Svg = std::unique_ptr<RsvgHandle, GObjectDeleter>;

// An SVG document read, or null (said on standard error).
Svg readSvg(std::string_view svgBytes, const rt::DrawingAsset& a) {
    GError* error = nullptr;
    Svg svg(rsvg_handle_new_from_data(reinterpret_cast<const guint8*>(svgBytes.data()),
                                      gsize(svgBytes.size()), &error));
    if (!svg) {
        std::cerr << "fumbo: cannot read drawing " << a.path << ": "
                  << (error ? error->message : "unknown error") << "\n";
        if (error) g_error_free(error);
    }
    return svg;
}

// Draws a document into width x height pixels (premultiplied ARGB, width a
// row) through toPixels, from the drawing's units to those pixels.
void drawSvg(RsvgHandle* svg, std::uint32_t* pixels, int width, int height,
             const rt::Matrix& toPixels, const rt::DrawingAsset& a) {
    Surface s(cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                  CAIRO_FORMAT_ARGB32, width, height, width * 4));
    Context cr(cairo_create(s.get()));
    const cairo_matrix_t cm{toPixels.a, toPixels.b,  toPixels.c,
                            toPixels.d, toPixels.tx, toPixels.ty};
    cairo_set_matrix(cr.get(), &cm);
    GError* error = nullptr;
    const RsvgRectangle viewport{0, 0, a.width, a.height};
    if (!rsvg_handle_render_document(svg, cr.get(), &viewport, &error)) {
        std::cerr << "fumbo: cannot draw " << a.path << ": "
                  << (error ? error->message : "unknown error") << "\n";
        if (error) g_error_free(error);
    }
    cairo_surface_flush(s.get());
}

// Draws an SVG document onto r, in r's object coordinates.
void renderSvg(std::string_view svgBytes, Raster& r, const rt::DrawingAsset& a) {
    if (Svg svg = readSvg(svgBytes, a))
        drawSvg(svg.get(), r.pixels.data(), r.width, r.height, r.toPixels(), a);
}

// Below this many pixels a drawing is drawn whole: cutting it would cost
// more in extra surfaces and blends than the threads gain.
constexpr std::size_t kLayeredPixels = 256 * 1024;
// Layers a thread: more layers than threads even out their unequal costs.
constexpr unsigned kLayersPerThread = 2;

// A layer of a drawing: its pixels where its ink lies, at (x, y) of the
// drawing's raster.
struct Layer {
    Pixels pixels;
    int x = 0, y = 0, width = 0, height = 0;
};

// Draws an SVG document (one layer of the drawing r is made for) into a
// layer of its own the size of its ink.
Layer renderLayer(std::string_view svgBytes, const Raster& r, const rt::DrawingAsset& a) {
    Svg svg = readSvg(svgBytes, a);
    if (!svg) return {};
    const RsvgRectangle viewport{0, 0, a.width, a.height};
    RsvgRectangle ink{}, logical{};
    const rt::Matrix m = r.toPixels();
    Layer l{{}, 0, 0, r.width, r.height};
    if (m.b == 0 && m.c == 0 &&
        rsvg_handle_get_geometry_for_layer(svg.get(), nullptr, &viewport, &ink, &logical,
                                           nullptr)) {
        // Its ink in the raster's pixels, a pixel of margin for the edges'
        // anti-aliasing.
        const int x0 = std::max(0, int(std::floor(m.a * ink.x + m.tx)) - 1);
        const int y0 = std::max(0, int(std::floor(m.d * ink.y + m.ty)) - 1);
        const int x1 = std::min(r.width, int(std::ceil(m.a * (ink.x + ink.width) + m.tx)) + 1);
        const int y1 = std::min(r.height, int(std::ceil(m.d * (ink.y + ink.height) + m.ty)) + 1);
        l = {{}, x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }
    if (l.width == 0 || l.height == 0) return {};
    l.pixels.assign(std::size_t(l.width) * std::size_t(l.height), 0);
    rt::Matrix toLayer = m;
    toLayer.tx -= l.x;
    toLayer.ty -= l.y;
    drawSvg(svg.get(), l.pixels.data(), l.width, l.height, toLayer, a);
    return l;
}

Raster drawDrawing(const Look& look, JobGroup* jobs, const PixelSource& memory) {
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
    Raster r = rasterFor({0, 0, a.width, a.height}, look, 0, memory);
    std::vector<std::string> layers;
    const unsigned threads = jobs ? jobs->threads() : 1;
    if (threads > 1 && std::size_t(r.width) * std::size_t(r.height) >= kLayeredPixels)
        layers = svgLayers(*bytes, int(threads * kLayersPerThread));
    if (layers.empty()) {
        renderSvg(*bytes, r, a);
        return r;
    }
    // The first layer straight into the raster, the others each where its
    // ink lies, then painted over it in order.
    std::vector<Layer> above(layers.size() - 1);
    runJobs(jobs, layers.size(), [&](std::size_t i) {
        if (i == 0)
            renderSvg(layers[0], r, a);
        else
            above[i - 1] = renderLayer(layers[i], r, a);
    });
    constexpr int kRowsABand = 64;
    const int bands = (r.height + kRowsABand - 1) / kRowsABand;
    runJobs(jobs, std::size_t(bands), [&](std::size_t band) {
        const int from = int(band) * kRowsABand, to = std::min(r.height, from + kRowsABand);
        for (const Layer& l : above)
            for (int y = std::max(from, l.y); y < std::min(to, l.y + l.height); ++y) {
                const std::uint32_t* src = l.pixels.data() + std::size_t(y - l.y) * l.width;
                std::uint32_t* dst = r.pixels.data() + std::size_t(y) * r.width + l.x;
                overRow(dst, src, l.width);
            }
    });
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

Raster drawText(const Look& look, const PixelSource& memory) {
    if (look.width <= 0 || look.height <= 0) return {};
    Raster r = rasterFor({0, 0, look.width, look.height}, look, 0, memory);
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

}  // namespace

Raster drawFromSource(const Look& look, JobGroup* jobs, const PixelSource& memory) {
    switch (look.kind) {
        case Look::Kind::Drawing:
            return look.drawing ? drawDrawing(look, jobs, memory) : Raster{};
        case Look::Kind::Text:
            return drawText(look, memory);
        default:
            return {};
    }
}

bool haveSources() {
    return true;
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
