#include "render/renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "runtime/player.h"

namespace render {

namespace {

// A quad's corners run top-left, top-right, bottom-right, bottom-left; its
// two triangles share the top-left to bottom-right diagonal (which SDL's
// software renderer takes for a rectangle copy).
constexpr int kIndices[6] = {0, 1, 2, 0, 2, 3};
constexpr int kTile = Tiles::kSize;
// Largest side of a group's composite in pixels.
constexpr int kMaxGroupSide = 4096;
// Textures unused for this many frames are let go.
constexpr std::uint64_t kTextureIdleFrames = 600;
constexpr std::size_t kTextureBudget = std::size_t(384) << 20;
const std::vector<rt::DropShadowFilter> kNoFilters;
// Frames a scale must hold still before the object is drawn at exactly it.
constexpr std::uint64_t kSteadyFrames = 3;

double axisScale(double a, double b) {
    return std::sqrt(a * a + b * b);
}

bool sameMatrix(const rt::Matrix& x, const rt::Matrix& y) {
    auto eq = [](double p, double q) { return std::abs(p - q) < 1e-9; };
    return eq(x.a, y.a) && eq(x.b, y.b) && eq(x.c, y.c) && eq(x.d, y.d) && eq(x.tx, y.tx) &&
           eq(x.ty, y.ty);
}

void hashMatrix(KeyHash& k, const rt::Matrix& m) {
    k.add(m.a);
    k.add(m.b);
    k.add(m.c);
    k.add(m.d);
    k.add(m.tx);
    k.add(m.ty);
}

// Room around an object for its drop shadows, in its own units.
double shadowPad(const std::vector<rt::DropShadowFilter>& filters) {
    double pad = 0;
    for (const auto& f : filters) pad += std::abs(f.distance) + std::max(f.blurX, f.blurY) + 2;
    return pad;
}

struct CairoSurface {
    cairo_surface_t* s;
    ~CairoSurface() { cairo_surface_destroy(s); }
};
struct CairoContext {
    cairo_t* c;
    ~CairoContext() { cairo_destroy(c); }
};

// A cairo surface reading a raster. Cairo only reads a source surface, so
// the raster's pixels are not written through it.
cairo_surface_t* sourceOf(const Raster& r) {
    return cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(r.pixels.data())),
        CAIRO_FORMAT_ARGB32, r.width, r.height, r.width * 4);
}

// Paints raster r, whose pixels cover r.localRect() in the coordinates that
// toPixels maps onto cr's pixels.
void paintRaster(cairo_t* cr, const Raster& r, const rt::Matrix& toPixels, double alpha) {
    if (r.empty() || alpha <= 0) return;
    CairoSurface src{sourceOf(r)};
    const rt::Matrix m =
        toPixels * rt::Matrix{1 / r.scaleX, 0, 0, 1 / r.scaleY, r.originX, r.originY};
    cairo_save(cr);
    cairo_matrix_t cm{m.a, m.b, m.c, m.d, m.tx, m.ty};
    cairo_set_matrix(cr, &cm);
    cairo_set_source_surface(cr, src.s, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_rectangle(cr, 0, 0, r.width, r.height);
    cairo_clip(cr);
    cairo_paint_with_alpha(cr, std::min(1.0, alpha));
    cairo_restore(cr);
}

// Pixels of the bounding box of a local rectangle mapped by m, clipped to w x h.
SDL_Rect pixelBox(const rt::Rect& r, const rt::Matrix& m, int w, int h) {
    const rt::Rect b = m.apply(r);
    const int x0 = std::clamp(int(std::floor(b.x)) - 1, 0, w);
    const int y0 = std::clamp(int(std::floor(b.y)) - 1, 0, h);
    const int x1 = std::clamp(int(std::ceil(b.right())) + 1, 0, w);
    const int y1 = std::clamp(int(std::ceil(b.bottom())) + 1, 0, h);
    return {x0, y0, x1 - x0, y1 - y0};
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    SDL_Rect r;
    SDL_UnionRect(&a, &b, &r);
    return r;
}

}  // namespace

Renderer::Renderer(SDL_Renderer* sdl, std::shared_ptr<RasterCache> cache)
    : sdl_(sdl), cache_(std::move(cache)) {
    // Premultiplied alpha where the renderer can blend it (no dark fringes
    // when textures are filtered); straight alpha otherwise.
    const SDL_BlendMode pm = SDL_ComposeCustomBlendMode(
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
        SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    if (SDL_Texture* probe =
            SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1)) {
        if (SDL_SetTextureBlendMode(probe, pm) == 0) {
            premultiplied_ = true;
            blend_ = pm;
        }
        SDL_DestroyTexture(probe);
    }
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(sdl_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
    quads_.reserve(512);
}

Renderer::~Renderer() = default;

// --- frame ---

void Renderer::draw(rt::Stage& stage) {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(sdl_, &w, &h);
    flatten(stage, w, h);
    compose();
}

void Renderer::flatten(rt::Stage& stage, int outW, int outH) {
    ++frame_;
    stats_ = {};
    quads_.clear();
    outW_ = outW;
    outH_ = outH;
    background_ = stage.background();
    if (outW <= 0 || outH <= 0 || stage.stageWidth() <= 0 || stage.stageHeight() <= 0) return;
    // Exact fit: the stage stretched to the output in both directions.
    const rt::Matrix fit{double(outW) / stage.stageWidth(),  0, 0,
                         double(outH) / stage.stageHeight(), 0, 0};
    for (const auto& child : stage.children()) visit(*child, fit, 1, stage.colorTransform());
    if (frame_ % 30 == 0) sweep();
    stats_.quads = int(quads_.size());
    stats_.textures = textures_.size() + groups_.size();
    stats_.textureBytes = textureBytes_;
}

void Renderer::compose() {
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, (background_ >> 16) & 0xff, (background_ >> 8) & 0xff,
                           background_ & 0xff, 255);
    SDL_RenderClear(sdl_);
    for (const Quad& q : quads_) {
        SDL_SetTextureBlendMode(q.texture, q.blend);
        SDL_RenderGeometry(sdl_, q.texture, q.v, 4, kIndices, 6);
    }
}

void Renderer::visit(const rt::DisplayObject& o, const rt::Matrix& parent, double alpha,
                     const rt::ColorTransform& ct) {
    if (!o.visible() || o.usedAsMask()) return;
    const double a = alpha * o.alpha();
    if (!(a > 0)) return;
    const rt::Matrix m = parent * o.localMatrix();
    const rt::ColorTransform c =
        o.colorTransform().isIdentity() ? ct : ct.concat(o.colorTransform());
    if (needsGroup(o)) {
        emitGroup(o, m, a, c);
        return;
    }
    if (auto* box = const_cast<rt::DisplayObject&>(o).asContainer()) {
        for (const auto& child : box->children()) visit(*child, m, a, c);
        return;
    }
    emitLeaf(o, m, a, c);
}

bool Renderer::needsGroup(const rt::DisplayObject& o) {
    if (o.mask()) return true;
    return !o.filters().empty() && const_cast<rt::DisplayObject&>(o).asContainer() != nullptr;
}

bool Renderer::onScreen(const rt::Rect& local, const rt::Matrix& m, double pad) const {
    rt::Rect r = local;
    r.x -= pad;
    r.y -= pad;
    r.width += 2 * pad;
    r.height += 2 * pad;
    const rt::Rect s = m.apply(r);
    return s.right() >= 0 && s.bottom() >= 0 && s.x <= outW_ && s.y <= outH_;
}

void Renderer::pushQuad(SDL_Texture* t, SDL_BlendMode blend, const rt::Point (&p)[4],
                        const float (&uv)[4], SDL_Color col) {
    Quad& q = quads_.emplace_back();
    q.texture = t;
    q.blend = blend;
    const float u[4] = {uv[0], uv[2], uv[2], uv[0]}, v[4] = {uv[1], uv[1], uv[3], uv[3]};
    for (int i = 0; i < 4; ++i)
        q.v[i] = SDL_Vertex{{float(p[i].x), float(p[i].y)}, col, {u[i], v[i]}};
}

void Renderer::pushTexture(SDL_Texture* t, const Tiles& tiles, const rt::Rect& r,
                           const rt::Matrix& m, double alpha) {
    const auto a8 = static_cast<Uint8>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
    if (a8 == 0 || tiles.width <= 0 || tiles.height <= 0) return;
    const SDL_Color col = premultiplied_ ? SDL_Color{a8, a8, a8, a8} : SDL_Color{255, 255, 255, a8};
    // An opaque part drawn at full opacity is copied: no blending. A
    // software renderer remakes its blitter (an allocation) each time a
    // texture's blending changes, so there a texture keeps one mode: copied
    // only when all of it is opaque.
    std::uint8_t most = Tiles::Empty;
    for (std::uint8_t k : tiles.kinds) most = std::max(most, k);
    if (most == Tiles::Empty) return;
    ++stats_.objects;
    auto blendOf = [&](std::uint8_t kind) {
        if (software_) kind = most;
        return kind == Tiles::Opaque && a8 == 255 ? SDL_BLENDMODE_NONE : blend_;
    };
    // A software renderer takes a quad for a rectangle copy and turns its
    // texture coordinates back into whole texels by truncation, of the start
    // and of the width: x / width may land a hair below x and make a
    // stretched copy (slower, and allocating). A quarter texel in at a
    // quad's start and half a texel at its end keep both whole; its
    // textures have a spare transparent column and row (createTexture) so
    // that the end stays within the texture.
    const int pad = software_ ? 1 : 0;
    auto texCoord = [&](int x, int size, bool end) {
        if (!software_) return float(x) / float(size);
        return (float(x) + (end ? 0.5f : 0.25f)) / float(size + pad);
    };
    const double tw = r.width / tiles.width, th = r.height / tiles.height;  // local units per texel
    // One texel per output pixel, unturned: the quads are put on whole
    // pixels, one texel to a pixel, so that a software renderer copies rows
    // exactly and tiles meet without seams.
    const bool exact = std::abs(m.b) < 1e-9 && std::abs(m.c) < 1e-9 &&
                       std::abs(m.a * tw - 1) < 1e-3 && std::abs(m.d * th - 1) < 1e-3;
    rt::Point origin = m.apply(rt::Point{r.x, r.y});
    if (exact) origin = {std::round(origin.x), std::round(origin.y)};
    const rt::Matrix texToOut =
        exact ? rt::Matrix{1, 0, 0, 1, origin.x, origin.y}
              : rt::Matrix{m.a * tw, m.b * tw, m.c * th, m.d * th, origin.x, origin.y};
    auto quad = [&](int x0, int y0, int x1, int y1, std::uint8_t kind) {
        const rt::Point p[4] = {texToOut.apply(rt::Point{double(x0), double(y0)}),
                                texToOut.apply(rt::Point{double(x1), double(y0)}),
                                texToOut.apply(rt::Point{double(x1), double(y1)}),
                                texToOut.apply(rt::Point{double(x0), double(y1)})};
        const float uv[4] = {texCoord(x0, tiles.width, false), texCoord(y0, tiles.height, false),
                             texCoord(x1, tiles.width, true), texCoord(y1, tiles.height, true)};
        pushQuad(t, blendOf(kind), p, uv, col);
    };
    // A software renderer cannot draw seamless tiles scaled or turned: one quad.
    if (!(exact || !software_) || tiles.kinds.size() == 1) {
        quad(0, 0, tiles.width, tiles.height, most);
        return;
    }
    // Runs of tiles of one kind along a row make one quad each.
    for (int row = 0; row < tiles.rows; ++row) {
        const int y0 = row * kTile, y1 = std::min(tiles.height, y0 + kTile);
        int c = 0;
        while (c < tiles.cols) {
            const std::uint8_t kind = tiles.kinds[std::size_t(row) * tiles.cols + c];
            int e = c + 1;
            while (e < tiles.cols && tiles.kinds[std::size_t(row) * tiles.cols + e] == kind) ++e;
            if (kind != Tiles::Empty)
                quad(c * kTile, y0, std::min(tiles.width, e * kTile), y1, kind);
            c = e;
        }
    }
}

// --- leaves ---

std::uint64_t Renderer::contentKey(const rt::DisplayObject& o) {
    if (auto* d = dynamic_cast<const rt::Drawing*>(&o)) return drawingContent(d->asset());
    if (auto* s = dynamic_cast<const rt::Shape*>(&o)) {
        const auto& cmds = s->commands();
        if (cmds.empty()) return 0;
        auto [it, fresh] = shapes_.try_emplace(&o);
        ShapeMemo& memo = it->second;
        const bool same = !fresh && !memo.owner.expired() && memo.owner.lock().get() == &o &&
                          memo.generation == s->generation() && memo.count <= cmds.size();
        if (!same) {
            memo.owner = o.weak_from_this();
            memo.generation = s->generation();
            memo.count = 0;
            memo.key = shapeSeed();
        }
        for (std::size_t i = memo.count; i < cmds.size(); ++i)
            memo.key = foldCommand(memo.key, cmds[i]);
        memo.count = cmds.size();
        memo.lastFrame = frame_;
        return memo.key;
    }
    if (auto* t = dynamic_cast<const rt::TextField*>(&o))
        return textContent(t->text(), t->format(), t->language(), t->width(), t->height());
    if (auto* b = dynamic_cast<const rt::Bitmap*>(&o)) {
        auto [it, fresh] = bitmaps_.try_emplace(&o);
        BitmapMemo& memo = it->second;
        if (fresh || memo.owner.expired() || memo.owner.lock().get() != &o) {
            memo.owner = o.weak_from_this();
            memo.key = bitmapContent(b->png());
        }
        return memo.key;
    }
    return 0;
}

Look Renderer::lookOf(const rt::DisplayObject& o, const rt::ColorTransform& pixels, double sx,
                      double sy, bool withFilters) const {
    Look look = lookOfLeaf(o);
    look.color = pixels;
    if (withFilters) look.filters = o.filters();
    look.scaleX = sx;
    look.scaleY = sy;
    return look;
}

bool Renderer::rasterScaleOf(const rt::DisplayObject& o, const rt::Matrix& m, double& sx,
                             double& sy) {
    const double ox = axisScale(m.a, m.b), oy = axisScale(m.c, m.d);
    auto [it, fresh] = scales_.try_emplace(&o);
    ScaleMemo& s = it->second;
    if (fresh || s.seen + 1 < frame_) {
        s.changed = 0;  // first seen (or seen again): as it is shown now
    } else if (s.sx != ox || s.sy != oy) {
        s.changed = frame_;
    }
    s.sx = ox;
    s.sy = oy;
    s.seen = frame_;
    const bool steady = s.changed == 0 || frame_ - s.changed >= kSteadyFrames;
    sx = rasterScale(ox, steady);
    sy = rasterScale(oy, steady);
    return sx > 0 && sy > 0;
}

Renderer::LeafLook Renderer::leafLook(const rt::DisplayObject& o, const rt::Matrix& m,
                                      const rt::ColorTransform& ct, bool withFilters) {
    LeafLook look;
    const std::uint64_t content = contentKey(o);
    if (!content || !rasterScaleOf(o, m, look.sx, look.sy)) return look;
    const SplitColor split = splitColor(ct);
    look.alpha = split.alpha;
    look.pixels = split.pixels;
    look.key =
        lookKey(content, split.pixels, withFilters ? o.filters() : kNoFilters, look.sx, look.sy);
    return look;
}

std::shared_ptr<const Raster> Renderer::leafRaster(const rt::DisplayObject& o, const LeafLook& l,
                                                   bool withFilters) {
    if (!l.key) return nullptr;
    if (auto r = cache_->find(l.key)) return r;
    ++stats_.rasterised;
    return cache_->get(l.key, lookOf(o, l.pixels, l.sx, l.sy, withFilters));
}

void Renderer::emitLeaf(const rt::DisplayObject& o, const rt::Matrix& m, double alpha,
                        const rt::ColorTransform& ct) {
    const rt::Rect bounds = o.contentBounds();
    if (bounds.empty() || !onScreen(bounds, m, shadowPad(o.filters()))) return;
    const LeafLook l = leafLook(o, m, ct, true);
    if (!l.key) return;
    Tex* t = textureFor(l.key, o, l.pixels, l.sx, l.sy);
    if (!t || !t->texture) return;
    pushTexture(t->texture.get(), t->tiles, t->local, m, alpha * l.alpha);
}

Renderer::Tex* Renderer::textureFor(std::uint64_t key, const rt::DisplayObject& o,
                                    const rt::ColorTransform& pixels, double sx, double sy) {
    auto it = textures_.find(key);
    if (it != textures_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    std::shared_ptr<const Raster> r = cache_->find(key);
    if (!r) {
        ++stats_.rasterised;
        r = cache_->get(key, lookOf(o, pixels, sx, sy, true));
    }
    return &textures_.emplace(key, makeTex(r.get())).first->second;
}

Renderer::Tex Renderer::makeTex(const Raster* r) {
    Tex t;
    t.lastFrame = frame_;
    if (r && !r->empty()) {
        t.texture = upload(*r, &t.bytes);
        t.local = r->localRect();
        if (r->tiles.fits(r->width, r->height)) {
            t.tiles = r->tiles;
        } else {
            t.tiles.reset(r->width, r->height);
            t.tiles.classify(r->pixels.data(), r->width, 0, 0, r->width, r->height);
        }
        textureBytes_ += t.bytes;
    }
    return t;
}

Renderer::Texture Renderer::createTexture(int w, int h) {
    // The software renderer's textures have a spare transparent column and
    // row (see pushTexture).
    const int pad = software_ ? 1 : 0;
    Texture t(SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w + pad,
                                h + pad));
    if (!t) return t;
    SDL_SetTextureBlendMode(t.get(), blend_);
    SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
    if (pad) {
        texels_.assign(std::size_t(std::max(w, h) + 1), 0u);
        const SDL_Rect column{w, 0, 1, h + 1}, row{0, h, w + 1, 1};
        SDL_UpdateTexture(t.get(), &column, texels_.data(), 4);
        SDL_UpdateTexture(t.get(), &row, texels_.data(), (w + 1) * 4);
    }
    return t;
}

Renderer::Texture Renderer::upload(const Raster& r, std::size_t* bytes) {
    Texture t = createTexture(r.width, r.height);
    if (!t) return t;
    const SDL_Rect area{0, 0, r.width, r.height};
    if (premultiplied_) {
        SDL_UpdateTexture(t.get(), &area, r.pixels.data(), r.width * 4);
    } else {
        texels_.resize(r.pixels.size());
        writeTexels(r.pixels.data(), r.pixels.size(), texels_.data());
        SDL_UpdateTexture(t.get(), &area, texels_.data(), r.width * 4);
    }
    ++stats_.uploads;
    if (bytes) *bytes = r.bytes();
    return t;
}

void Renderer::writeTexels(const std::uint32_t* in, std::size_t n, std::uint32_t* out) const {
    if (premultiplied_) {
        std::memcpy(out, in, n * 4);
        return;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t px = in[i];
        const unsigned a = px >> 24;
        if (a == 0 || a == 255) {
            out[i] = a ? px : 0;
            continue;
        }
        const unsigned half = a / 2;
        const unsigned r = std::min(255u, (((px >> 16) & 0xff) * 255 + half) / a);
        const unsigned g = std::min(255u, (((px >> 8) & 0xff) * 255 + half) / a);
        const unsigned b = std::min(255u, ((px & 0xff) * 255 + half) / a);
        out[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

int Renderer::uploadPrepared(double budgetMs) {
    for (std::uint64_t key : cache_->takePrepared()) toUpload_.push_back(key);
    const Uint64 start = SDL_GetPerformanceCounter();
    const double perMs = double(SDL_GetPerformanceFrequency()) / 1000.0;
    int done = 0;
    // At least one, then as many as fit in the budget.
    while (!toUpload_.empty() &&
           (done == 0 || double(SDL_GetPerformanceCounter() - start) / perMs < budgetMs)) {
        const std::uint64_t key = toUpload_.front();
        toUpload_.pop_front();
        if (textures_.contains(key)) continue;
        auto r = cache_->find(key);
        if (!r) continue;
        textures_.emplace(key, makeTex(r.get()));
        ++done;
    }
    return done;
}

// --- groups: masked objects and containers with filters ---

Renderer::Frame Renderer::frameFor(const rt::DisplayObject& o, const rt::Matrix& m) {
    Frame f;
    const rt::Rect b = o.getBounds(&o);
    if (b.width <= 0 || b.height <= 0) return f;
    if (!rasterScaleOf(o, m, f.sx, f.sy)) return f;
    if (b.width * f.sx > kMaxGroupSide) f.sx = kMaxGroupSide / b.width;
    if (b.height * f.sy > kMaxGroupSide) f.sy = kMaxGroupSide / b.height;
    // Bounds read back through the object's matrices carry rounding noise:
    // it must not move the group's pixels from one frame to the next.
    constexpr double kNoise = 1e-6;
    f.x0 = int(std::floor(b.x * f.sx + kNoise)) - 1;
    f.y0 = int(std::floor(b.y * f.sy + kNoise)) - 1;
    f.width = int(std::ceil(b.right() * f.sx - kNoise)) + 1 - f.x0;
    f.height = int(std::ceil(b.bottom() * f.sy - kNoise)) + 1 - f.y0;
    return f;
}

std::uint64_t Renderer::signature(const rt::DisplayObject& o, const rt::Matrix& rel,
                                  const rt::Matrix& screen, double alpha,
                                  const rt::ColorTransform& ct, bool root) {
    KeyHash k;
    if (!root) {
        if (!o.visible() || o.usedAsMask() || !(alpha > 0)) return 0;
    }
    if (!root && needsGroup(o)) {
        // A nested group: its content, its mask and its filters.
        k.add(signature(o, rt::Matrix{}, screen, 1, ct, true));
        if (auto mask = o.mask()) {
            const rt::Matrix mrel = o.concatenatedMatrix().inverted() * mask->concatenatedMatrix();
            k.add(signature(*mask, mrel, screen * mrel, 1, {}, true));
        }
        k.add(lookKey(0, {}, o.filters(), 1, 1));
        hashMatrix(k, rel);
        k.add(alpha);
        return k.value();
    }
    if (auto* box = const_cast<rt::DisplayObject&>(o).asContainer()) {
        for (const auto& child : box->children()) {
            const rt::ColorTransform c =
                child->colorTransform().isIdentity() ? ct : ct.concat(child->colorTransform());
            const rt::Matrix local = child->localMatrix();
            k.add(signature(*child, rel * local, screen * local, alpha * child->alpha(), c, false));
        }
        return k.value();
    }
    // A group's own filters are applied to the whole group, not to its leaf.
    const LeafLook l = leafLook(o, screen, ct, !root);
    if (!l.key) return 0;
    k.add(l.key);
    hashMatrix(k, rel);
    k.add(alpha * l.alpha);
    return k.value();
}

void Renderer::paintTree(void* cairo, const rt::DisplayObject& o, const rt::Matrix& toPixels,
                         const rt::Matrix& screen, double alpha, const rt::ColorTransform& ct,
                         bool root) {
    auto* cr = static_cast<cairo_t*>(cairo);
    if (!root) {
        if (!o.visible() || o.usedAsMask() || !(alpha > 0)) return;
        if (needsGroup(o)) {
            const Raster r = groupRaster(o, screen, ct);
            paintRaster(cr, r, toPixels, alpha);
            return;
        }
    }
    if (auto* box = const_cast<rt::DisplayObject&>(o).asContainer()) {
        for (const auto& child : box->children()) {
            const rt::ColorTransform c =
                child->colorTransform().isIdentity() ? ct : ct.concat(child->colorTransform());
            const rt::Matrix local = child->localMatrix();
            paintTree(cr, *child, toPixels * local, screen * local, alpha * child->alpha(), c,
                      false);
        }
        return;
    }
    const LeafLook l = leafLook(o, screen, ct, !root);
    if (auto r = leafRaster(o, l, !root)) paintRaster(cr, *r, toPixels, alpha * l.alpha);
}

Raster Renderer::groupRaster(const rt::DisplayObject& o, const rt::Matrix& screen,
                             const rt::ColorTransform& ct) {
    const Frame f = frameFor(o, screen);
    if (f.width <= 0 || f.height <= 0) return {};
    Raster out;
    out.width = f.width;
    out.height = f.height;
    out.pixels.assign(std::size_t(f.width) * f.height, 0u);
    out.originX = f.x0 / f.sx;
    out.originY = f.y0 / f.sy;
    out.scaleX = f.sx;
    out.scaleY = f.sy;
    {
        CairoSurface s{cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(out.pixels.data()), CAIRO_FORMAT_ARGB32, f.width,
            f.height, f.width * 4)};
        CairoContext cr{cairo_create(s.s)};
        paintTree(cr.c, o, f.toPixels(), screen, 1, ct, true);
        cairo_surface_flush(s.s);
    }
    if (auto mask = o.mask()) {
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, f.width);
        std::vector<unsigned char> cov(std::size_t(stride) * f.height, 0);
        const rt::Matrix rel = o.concatenatedMatrix().inverted() * mask->concatenatedMatrix();
        if (auto* s = dynamic_cast<const rt::Shape*>(mask.get())) {
            const auto& cmds = s->commands();
            paintCoverage(cov.data(), f.width, f.height, stride, cmds.data(),
                          cmds.data() + cmds.size(), f.toPixels() * rel);
        } else {
            std::vector<std::uint32_t> argb(std::size_t(f.width) * f.height, 0u);
            CairoSurface ms{cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(argb.data()), CAIRO_FORMAT_ARGB32, f.width,
                f.height, f.width * 4)};
            CairoContext mcr{cairo_create(ms.s)};
            paintTree(mcr.c, *mask, f.toPixels() * rel, screen * rel, 1, {}, true);
            cairo_surface_flush(ms.s);
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x)
                    cov[std::size_t(y) * stride + x] = argb[std::size_t(y) * f.width + x] >> 24;
        }
        for (int y = 0; y < f.height; ++y) {
            for (int x = 0; x < f.width; ++x) {
                std::uint32_t& px = out.pixels[std::size_t(y) * f.width + x];
                const unsigned m = cov[std::size_t(y) * stride + x];
                auto ch = [&](int sh) { return ((((px >> sh) & 0xff) * m + 127) / 255) << sh; };
                px = ch(24) | ch(16) | ch(8) | ch(0);
            }
        }
    }
    for (const auto& filter : o.filters()) out = withDropShadow(out, filter);
    return out;
}

void Renderer::emitGroup(const rt::DisplayObject& o, const rt::Matrix& m, double alpha,
                         const rt::ColorTransform& ct) {
    const Frame f = frameFor(o, m);
    if (f.width <= 0 || f.height <= 0) return;
    if (!onScreen(f.local(), m, shadowPad(o.filters()))) return;

    auto [it, fresh] = groups_.try_emplace(&o);
    Group& g = it->second;
    if (fresh || g.owner.expired() || g.owner.lock().get() != &o || !(g.frame == f)) {
        g = Group{};
        g.owner = o.weak_from_this();
        g.frame = f;
    }
    g.lastFrame = frame_;
    const rt::Matrix toPx = f.toPixels();
    SDL_Rect dirty{0, 0, 0, 0};
    const SDL_Rect whole{0, 0, f.width, f.height};

    // The content, composed anew only when what it shows changed.
    const std::uint64_t sig = signature(o, rt::Matrix{}, m, 1, ct, true);
    if (!g.haveContent || sig != g.contentSig) {
        g.content = Raster{};
        g.content.width = f.width;
        g.content.height = f.height;
        g.content.pixels.assign(std::size_t(f.width) * f.height, 0u);
        {
            CairoSurface s{cairo_image_surface_create_for_data(
                reinterpret_cast<unsigned char*>(g.content.pixels.data()), CAIRO_FORMAT_ARGB32,
                f.width, f.height, f.width * 4)};
            CairoContext cr{cairo_create(s.s)};
            paintTree(cr.c, o, toPx, m, 1, ct, true);
            cairo_surface_flush(s.s);
        }
        g.haveContent = true;
        g.contentSig = sig;
        dirty = whole;
        ++stats_.composites;
    }

    // The mask's coverage: a shape's new commands only, anything else anew
    // when it changed.
    const auto mask = o.mask();
    if (mask) {
        const rt::Matrix rel = o.concatenatedMatrix().inverted() * mask->concatenatedMatrix();
        const rt::Matrix maskToPx = toPx * rel;
        if (g.coverage.empty()) {
            g.stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, f.width);
            g.coverage.assign(std::size_t(g.stride) * f.height, 0);
        }
        auto* shape = dynamic_cast<const rt::Shape*>(mask.get());
        const bool sameMask = g.maskValid && !g.maskOwner.expired() &&
                              g.maskOwner.lock().get() == mask.get() &&
                              sameMatrix(g.maskToPixels, maskToPx);
        auto restart = [&] {
            std::fill(g.coverage.begin(), g.coverage.end(), 0);
            g.maskOwner = mask->weak_from_this();
            g.maskToPixels = maskToPx;
            g.painted = 0;
            g.maskValid = true;
            dirty = whole;
        };
        if (shape) {
            const auto& cmds = shape->commands();
            if (!sameMask || !g.maskIsShape || g.maskGeneration != shape->generation() ||
                g.painted > cmds.size()) {
                restart();
                g.maskIsShape = true;
                g.maskGeneration = shape->generation();
            }
            if (g.painted < cmds.size()) {
                const auto* first = cmds.data() + g.painted;
                const auto* last = cmds.data() + cmds.size();
                paintCoverage(g.coverage.data(), f.width, f.height, g.stride, first, last,
                              maskToPx);
                for (const auto* c = first; c != last; ++c) {
                    rt::Rect box = c->box;
                    const double pad = c->strokeWidth / 2 + 1;
                    box = {box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad};
                    dirty = unite(dirty, pixelBox(box, maskToPx, f.width, f.height));
                }
                g.painted = cmds.size();
                ++stats_.maskUpdates;
            }
        } else {
            const std::uint64_t msig = signature(*mask, rel, m * rel, 1, {}, true);
            if (!sameMask || g.maskIsShape || msig != g.maskSig) {
                restart();
                g.maskIsShape = false;
                g.maskSig = msig;
                std::vector<std::uint32_t> argb(std::size_t(f.width) * f.height, 0u);
                {
                    CairoSurface s{cairo_image_surface_create_for_data(
                        reinterpret_cast<unsigned char*>(argb.data()), CAIRO_FORMAT_ARGB32, f.width,
                        f.height, f.width * 4)};
                    CairoContext cr{cairo_create(s.s)};
                    paintTree(cr.c, *mask, maskToPx, m * rel, 1, {}, true);
                    cairo_surface_flush(s.s);
                }
                for (int y = 0; y < f.height; ++y)
                    for (int x = 0; x < f.width; ++x)
                        g.coverage[std::size_t(y) * g.stride + x] =
                            argb[std::size_t(y) * f.width + x] >> 24;
                ++stats_.maskUpdates;
            }
        }
    } else if (g.maskValid) {
        g.maskValid = false;
        g.coverage.clear();
        dirty = whole;
    }

    const std::uint64_t fsig = lookKey(0, {}, o.filters(), 1, 1);
    if (fsig != g.filterSig) {
        g.filterSig = fsig;
        dirty = whole;
    }
    if (!g.texture) dirty = whole;

    if (dirty.w > 0 && dirty.h > 0) {
        if (o.filters().empty()) {
            // Masked content into the dirty rectangle of the texture.
            if (!g.texture || g.texWidth != f.width || g.texHeight != f.height) {
                g.texture = createTexture(f.width, f.height);
                g.texWidth = f.width;
                g.texHeight = f.height;
                g.local = f.local();
                dirty = whole;
            }
            g.scratch.resize(std::size_t(f.width) * f.height);
            for (int y = dirty.y; y < dirty.y + dirty.h; ++y) {
                const std::uint32_t* src = &g.content.pixels[std::size_t(y) * f.width + dirty.x];
                std::uint32_t* dst = &g.scratch[std::size_t(y) * f.width + dirty.x];
                if (g.maskValid) {
                    const unsigned char* cov = &g.coverage[std::size_t(y) * g.stride + dirty.x];
                    for (int x = 0; x < dirty.w; ++x) {
                        const std::uint32_t px = src[x];
                        const unsigned c = cov[x];
                        if (c == 255 || px == 0) {
                            dst[x] = px;
                        } else {
                            auto ch = [&](int sh) {
                                return ((((px >> sh) & 0xff) * c + 127) / 255) << sh;
                            };
                            dst[x] = ch(24) | ch(16) | ch(8) | ch(0);
                        }
                    }
                } else {
                    std::memcpy(dst, src, std::size_t(dirty.w) * 4);
                }
                writeTexels(dst, std::size_t(dirty.w), dst);
            }
            if (g.texture)
                SDL_UpdateTexture(g.texture.get(), &dirty,
                                  &g.scratch[std::size_t(dirty.y) * f.width + dirty.x],
                                  f.width * 4);
            if (g.tiles.width != f.width || g.tiles.height != f.height)
                g.tiles.reset(f.width, f.height);
            g.tiles.classify(g.scratch.data(), f.width, dirty.x, dirty.y, dirty.w, dirty.h);
        } else {
            // Filters spread every pixel: the whole composite anew.
            Raster masked = g.content;
            masked.originX = f.x0 / f.sx;
            masked.originY = f.y0 / f.sy;
            masked.scaleX = f.sx;
            masked.scaleY = f.sy;
            if (g.maskValid) {
                for (int y = 0; y < f.height; ++y) {
                    for (int x = 0; x < f.width; ++x) {
                        std::uint32_t& px = masked.pixels[std::size_t(y) * f.width + x];
                        const unsigned c = g.coverage[std::size_t(y) * g.stride + x];
                        auto ch = [&](int sh) {
                            return ((((px >> sh) & 0xff) * c + 127) / 255) << sh;
                        };
                        px = ch(24) | ch(16) | ch(8) | ch(0);
                    }
                }
            }
            for (const auto& filter : o.filters()) masked = withDropShadow(masked, filter);
            std::size_t bytes = 0;
            g.texture = upload(masked, &bytes);
            g.texWidth = masked.width;
            g.texHeight = masked.height;
            g.local = masked.localRect();
            g.tiles.reset(masked.width, masked.height);
            g.tiles.classify(masked.pixels.data(), masked.width, 0, 0, masked.width, masked.height);
            --stats_.uploads;  // counted below
        }
        ++stats_.uploads;
    }
    if (g.texture) pushTexture(g.texture.get(), g.tiles, g.local, m, alpha);
}

// --- housekeeping ---

void Renderer::sweep() {
    std::erase_if(shapes_, [&](const auto& e) {
        return e.second.owner.expired() || frame_ - e.second.lastFrame > kTextureIdleFrames;
    });
    std::erase_if(bitmaps_, [](const auto& e) { return e.second.owner.expired(); });
    std::erase_if(scales_, [&](const auto& e) { return frame_ - e.second.seen > 30; });
    std::erase_if(groups_, [&](const auto& e) {
        return e.second.owner.expired() || frame_ - e.second.lastFrame > kTextureIdleFrames;
    });
    const bool over = textureBytes_ > kTextureBudget;
    std::erase_if(textures_, [&](const auto& e) {
        const std::uint64_t idle = frame_ - e.second.lastFrame;
        if (idle > kTextureIdleFrames || (over && idle > 0)) {
            textureBytes_ -= e.second.bytes;
            return true;
        }
        return false;
    });
}

void installDrawingHitTest(rt::Player& player, std::shared_ptr<RasterCache> cache) {
    player.drawingHitTest = [cache](const rt::DrawingAsset& asset, rt::Point p) {
        auto r = cache->drawingShape(std::make_shared<const rt::DrawingAsset>(asset));
        if (!r || r->empty()) return true;  // unreadable: the whole box counts
        return r->alphaAt(p) > 8;
    };
}

}  // namespace render
