#include "render/renderer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <iterator>
#include <thread>

#include "render/blend_row.h"
#include "render/blit.h"
#include "render/parallel.h"
#include "render/sample_row.h"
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
// Frames a new output size must hold before the looks of the old one go.
constexpr std::uint64_t kResizeSettleFrames = 60;
// Most damaged rectangles composed apart; more are united into one.
constexpr std::size_t kMaxDamageRects = 8;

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

// A scratch raster of w x h pixels, transparent, for composing a group.
Raster scratch(int w, int h) {
    Raster r;
    r.width = w;
    r.height = h;
    r.pixels.assign(std::size_t(w) * std::size_t(h), 0u);
    return r;
}

// Rows of an 8-bit coverage image of width w: whole 32-bit words.
int coverageStride(int w) {
    return (w + 3) & ~3;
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

// A map of texels to output pixels that is one to one, unturned (to
// rounding of the raster's scale and turn).
bool isExact(const rt::Matrix& t) {
    constexpr double kTolerance = 1e-3;
    return std::abs(t.a - 1) < kTolerance && std::abs(t.d - 1) < kTolerance &&
           std::abs(t.b) < kTolerance && std::abs(t.c) < kTolerance;
}

bool intersects(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

SDL_Rect intersection(const SDL_Rect& a, const SDL_Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

SDL_Rect unite(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    SDL_Rect r;
    SDL_UnionRect(&a, &b, &r);
    return r;
}

}  // namespace

Renderer::Renderer(SDL_Surface* target, std::shared_ptr<RasterCache> cache)
    : target_(target), cache_(std::move(cache)) {
    premultiplied_ = true;
    soft_.reserve(512);
}

void Renderer::setTarget(SDL_Surface* target) {
    if (target != target_) full_ = true;
    if (target) target_ = target;
}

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

bool Renderer::draw(rt::Stage& stage) {
    int w = 0, h = 0;
    if (target_) {
        w = target_->w;
        h = target_->h;
    } else {
        SDL_GetRendererOutputSize(sdl_, &w, &h);
    }
    flatten(stage, w, h);
    return compose();
}

void Renderer::flatten(rt::Stage& stage, int outW, int outH) {
    ++frame_;
    stats_ = {};
    quads_.clear();
    soft_.clear();
    pendingDamage_.clear();
    outW_ = outW;
    outH_ = outH;
    background_ = stage.background();
    if (outW <= 0 || outH <= 0 || stage.stageWidth() <= 0 || stage.stageHeight() <= 0) return;
    if (outW != lastW_ || outH != lastH_) {
        if (lastW_ != 0) {
            resizedAt_ = frame_;
            resizeMark_ = cache_->mark();
        }
        lastW_ = outW;
        lastH_ = outH;
    } else if (resizedAt_ != 0 && frame_ - resizedAt_ >= kResizeSettleFrames) {
        // The new size held: the looks drawn for the old one go.
        cache_->releaseUnusedSince(resizeMark_);
        std::erase_if(textures_, [&](const auto& e) {
            if (e.second.lastFrame >= resizedAt_) return false;
            textureBytes_ -= e.second.bytes;
            return true;
        });
        resizedAt_ = 0;
    }
    // Exact fit: the stage stretched to the output in both directions.
    const rt::Matrix fit{double(outW) / stage.stageWidth(),  0, 0,
                         double(outH) / stage.stageHeight(), 0, 0};
    // Looks not drawn yet are gathered first and rasterised together on
    // several threads (a page shown for the first time), then the tree is
    // flattened again with all of them at hand.
    collecting_ = true;
    hiddenNow_.clear();
    missingAt_.clear();
    for (const auto& child : stage.children()) visit(*child, fit, 1, stage.colorTransform());
    collecting_ = false;
    if (!missing_.empty()) {
        rasteriseMissing();
        // Counted once: what the first pass drew and updated.
        const Stats first = stats_;
        stats_ = {};
        stats_.rasterised = first.rasterised;
        stats_.uploads = first.uploads;
        stats_.maskUpdates = first.maskUpdates;
        stats_.composites = first.composites;
        quads_.clear();
        soft_.clear();
        for (const auto& child : stage.children()) visit(*child, fit, 1, stage.colorTransform());
    }
    if (frame_ % 30 == 0) sweep();
    // Software: the rasters are the cache's; those not shown this frame are
    // left to it (and its budget).
    if (target_)
        std::erase_if(textures_, [&](const auto& e) { return e.second.lastFrame != frame_; });
    stats_.quads = int(target_ ? soft_.size() : quads_.size());
    stats_.textures = textures_.size() + groups_.size();
    stats_.textureBytes = textureBytes_;
}

bool Renderer::compose() {
    return target_ ? composeSoft() : composeSdl();
}

bool Renderer::composeSdl() {
    // The same quads on the same textures, none of them updated: the
    // output shows this frame already.
    KeyHash k;
    k.add(std::uint64_t(background_));
    k.add(std::uint64_t(outW_) << 32 | std::uint64_t(outH_));
    for (const Quad& q : quads_) {
        k.add(std::uint64_t(reinterpret_cast<std::uintptr_t>(q.texture)));
        k.add(std::uint64_t(q.blend));
        for (const SDL_Vertex& v : q.v) {
            k.add(std::uint64_t(std::bit_cast<std::uint32_t>(v.position.x)) << 32 |
                  std::bit_cast<std::uint32_t>(v.position.y));
            k.add(std::uint64_t(v.color.a));
        }
    }
    const bool same = !full_ && stats_.uploads == 0 && k.value() == sdlSignature_;
    sdlSignature_ = k.value();
    full_ = false;
    if (same) return false;
    stats_.composed = long(outW_) * outH_;
    SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(sdl_, (background_ >> 16) & 0xff, (background_ >> 8) & 0xff,
                           background_ & 0xff, 255);
    SDL_RenderClear(sdl_);
    for (const Quad& q : quads_) {
        SDL_SetTextureBlendMode(q.texture, q.blend);
        SDL_RenderGeometry(sdl_, q.texture, q.v, 4, kIndices, 6);
    }
    return true;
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

void Renderer::pushTexture(SDL_Texture* t, const Tiles& tiles, const rt::Matrix& toLocal,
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
    // One texel per output pixel, unturned: the quads are put on whole
    // pixels, one texel to a pixel, so that a software renderer copies rows
    // exactly and tiles meet without seams.
    rt::Matrix texToOut = m * toLocal;
    const bool exact = isExact(texToOut);
    if (!exact) ++stats_.scaled;
    if (exact) texToOut = {1, 0, 0, 1, std::round(texToOut.tx), std::round(texToOut.ty)};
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

void Renderer::pushSoft(const Raster& r, const rt::Matrix& toLocal, const rt::Matrix& m,
                        double alpha, std::uint64_t id, const SDL_Rect* changed) {
    const auto a8 = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0, 1.0) * 255));
    if (a8 == 0 || r.empty() || !r.tiles.fits(r.width, r.height)) return;
    bool any = false;
    for (std::uint8_t k : r.tiles.kinds) any = any || k != Tiles::Empty;
    if (!any) return;
    SoftQuad q;
    q.raster = &r;
    q.alpha = a8;
    q.texToOut = m * toLocal;
    q.exact = isExact(q.texToOut);
    const SDL_Rect out{0, 0, outW_, outH_};
    KeyHash k;
    k.add(id);
    k.add(std::uint64_t(a8));
    if (q.exact) {
        q.x = int(std::lround(q.texToOut.tx));
        q.y = int(std::lround(q.texToOut.ty));
        q.texToOut = {1, 0, 0, 1, double(q.x), double(q.y)};
        q.box = intersection({q.x, q.y, r.width, r.height}, out);
        k.add(std::uint64_t(std::uint32_t(q.x)) << 32 | std::uint32_t(q.y));
    } else {
        q.box = pixelBox({0, 0, double(r.width), double(r.height)}, q.texToOut, outW_, outH_);
        hashMatrix(k, q.texToOut);
    }
    if (q.box.w <= 0 || q.box.h <= 0) return;
    q.id = k.value();
    ++stats_.objects;
    if (!q.exact) ++stats_.scaled;
    soft_.push_back(q);
    if (changed && changed->w > 0 && changed->h > 0) {
        // The part of the raster that changed in place, on the output.
        const rt::Rect part{double(changed->x), double(changed->y), double(changed->w),
                            double(changed->h)};
        pendingDamage_.push_back(pixelBox(part, q.texToOut, outW_, outH_));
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
            memo.shows = false;
        }
        for (std::size_t i = memo.count; i < cmds.size(); ++i) {
            memo.key = foldCommand(memo.key, cmds[i]);
            memo.shows = memo.shows || commandShows(cmds[i]);
        }
        memo.count = cmds.size();
        memo.lastFrame = frame_;
        // A shape that draws nothing visible (a tap area) is not drawn.
        return memo.shows ? memo.key : 0;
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

Look Renderer::lookOf(const rt::DisplayObject& o, const LeafLook& l, bool withFilters) const {
    Look look = lookOfLeaf(o);
    look.color = l.pixels;
    if (withFilters) look.filters = o.filters();
    look.scaleX = l.sx;
    look.scaleY = l.sy;
    look.turn = l.turn;
    look.opacity = l.opacity;
    return look;
}

void Renderer::steadiness(const rt::DisplayObject& o, const rt::Matrix& m, double alpha,
                          bool& scale, bool& turn) {
    const double ox = axisScale(m.a, m.b), oy = axisScale(m.c, m.d);
    auto [it, fresh] = scales_.try_emplace(&o);
    ScaleMemo& s = it->second;
    if (!fresh && (s.owner.expired() || s.owner.lock().get() != &o)) {
        s = ScaleMemo{};
        fresh = true;
    }
    if (fresh) s.owner = o.weak_from_this();
    if (fresh || s.seen + 1 < frame_) {
        // First seen (or seen again): as it is shown now.
        s.changed = 0;
        s.turnChanged = 0;
    } else {
        if (s.sx != ox || s.sy != oy) s.changed = frame_;
        if (s.a != m.a || s.b != m.b || s.c != m.c || s.d != m.d || s.alpha != alpha)
            s.turnChanged = frame_;
    }
    s.sx = ox;
    s.sy = oy;
    s.a = m.a;
    s.b = m.b;
    s.c = m.c;
    s.d = m.d;
    s.alpha = alpha;
    s.seen = frame_;
    scale = s.changed == 0 || frame_ - s.changed >= kSteadyFrames;
    turn = s.turnChanged == 0 || frame_ - s.turnChanged >= kSteadyFrames;
}

bool Renderer::rasterScaleOf(const rt::DisplayObject& o, const rt::Matrix& m, double& sx,
                             double& sy) {
    bool scale = false, turn = false;
    steadiness(o, m, 1, scale, turn);
    sx = rasterScale(axisScale(m.a, m.b), scale);
    sy = rasterScale(axisScale(m.c, m.d), scale);
    return sx > 0 && sy > 0;
}

Renderer::LeafLook Renderer::leafLook(const rt::DisplayObject& o, const rt::Matrix& m,
                                      const rt::ColorTransform& ct, double alpha, bool withFilters,
                                      bool bake) {
    const std::uint64_t content = contentKey(o);
    if (!content) return {};
    bool scale = false, turn = false;
    steadiness(o, m, alpha * ct.alphaMultiplier, scale, turn);
    return planLeaf(content, m, ct, alpha, withFilters ? o.filters() : kNoFilters, scale,
                    bake && turn);
}

std::shared_ptr<const Raster> Renderer::leafRaster(const rt::DisplayObject& o, const LeafLook& l,
                                                   bool withFilters) {
    if (!l.key) return nullptr;
    if (auto r = cache_->find(l.key)) return r;
    ++stats_.rasterised;
    return cache_->get(l.key, lookOf(o, l, withFilters));
}

void Renderer::emitLeaf(const rt::DisplayObject& o, const rt::Matrix& m, double alpha,
                        const rt::ColorTransform& ct) {
    const rt::Rect bounds = o.contentBounds();
    if (bounds.empty() || !onScreen(bounds, m, shadowPad(o.filters()))) return;
    const LeafLook l = leafLook(o, m, ct, alpha, true, true);
    if (!l.key) return;
    std::uint64_t shownKey = l.key;
    Tex* t = standIns_ ? standInFor(o, l, shownKey) : nullptr;
    if (!t) {
        t = textureFor(l, o);
        if (t && standIns_) scales_[&o].shown = l;
    }
    if (!t) {
        if (collecting_ && missingAt_.size() < missing_.size()) {
            rt::Rect padded = bounds;
            const double pad = shadowPad(o.filters());
            padded.x -= pad;
            padded.y -= pad;
            padded.width += 2 * pad;
            padded.height += 2 * pad;
            missingAt_.push_back({pixelBox(padded, m, outW_, outH_), m, l.alpha, soft_.size()});
        }
        return;
    }
    if (t->raster)
        pushSoft(*t->raster, t->toLocal, m, l.alpha, shownKey);
    else if (t->texture)
        pushTexture(t->texture.get(), t->tiles, t->toLocal, m, l.alpha);
}

Renderer::Tex* Renderer::standInFor(const rt::DisplayObject& o, const LeafLook& l,
                                    std::uint64_t& key) {
    if (l.steady || textures_.contains(l.key)) return nullptr;
    auto memo = scales_.find(&o);
    if (memo == scales_.end()) return nullptr;
    const LeafPlan& was = memo->second.shown;
    // Only a look that differs in scale alone: nothing turned or faded into
    // its pixels, the same colours.
    if (!was.key || was.key == l.key || was.turn || was.opacity != 1 || l.turn || l.opacity != 1 ||
        !(was.pixels == l.pixels))
        return nullptr;
    // Stretched at most by half again (softer, while it moves), or shrunk
    // to half.
    auto near = [](double want, double have) { return want <= 1.5 * have && have <= 2 * want; };
    if (!near(l.sx, was.sx) || !near(l.sy, was.sy)) return nullptr;
    auto it = textures_.find(was.key);
    if (it == textures_.end() || cache_->find(l.key)) return nullptr;  // drawn: shown itself
    leaveForLater(l.key, lookOf(o, l, true));
    it->second.lastFrame = frame_;
    key = was.key;
    return &it->second;
}

Renderer::Tex* Renderer::textureFor(const LeafLook& l, const rt::DisplayObject& o) {
    auto it = textures_.find(l.key);
    if (it != textures_.end()) {
        it->second.lastFrame = frame_;
        return &it->second;
    }
    std::shared_ptr<const Raster> r = cache_->find(l.key);
    if (!r) {
        if (hiddenNow_.contains(l.key)) return nullptr;  // under opaque pixels: not drawn yet
        ++stats_.rasterised;
        if (collecting_) {
            // Drawn with the others missing after this pass.
            missing_.emplace_back(l.key, lookOf(o, l, true));
            return nullptr;
        }
        r = cache_->get(l.key, lookOf(o, l, true));
    }
    return &textures_.emplace(l.key, makeTex(std::move(r))).first->second;
}

void Renderer::rasteriseMissing() {
    // On one thread, from the top down: a drawing wholly under opaque
    // pixels of what lies above it (drawn already, or in an earlier batch)
    // is left for later, as it shows nothing in this frame; a batch is
    // drawn before a look that it may cover is judged. Only pixels where a
    // drawing is missing are followed. On more, one batch of everything.
    SDL_Rect area{0, 0, 0, 0};
    if (target_ && missingAt_.size() == missing_.size())
        for (std::size_t i = 0; i < missing_.size(); ++i)
            if (missing_[i].second.kind == Look::Kind::Drawing)
                area = unite(area, missingAt_[i].box);
    // On one thread, drawing what shows first is worth the judging; with
    // more, drawing everything at once costs less than the waits.
    const bool judge = rasterThreads_ == 1 && area.w > 0 && area.h > 0;
    if (judge) coverage_.reset(area);
    std::size_t quadsAbove = soft_.size();
    std::unordered_set<std::uint64_t> drawn;
    std::vector<std::size_t> batch;
    std::vector<SDL_Rect> batchBoxes;
    auto covers = [&](const rt::Matrix& texToOut, double alpha, const Raster& r) {
        if (!isExact(texToOut) || std::lround(std::clamp(alpha, 0.0, 1.0) * 255) < 255) return;
        coverage_.addOpaque(r, int(std::lround(texToOut.tx)), int(std::lround(texToOut.ty)));
    };
    // The threads for every batch (started with the first that has several
    // jobs at once).
    if (!rasterJobs_ || rasterJobs_->threads() != rasterThreads_)
        rasterJobs_ = std::make_unique<JobGroup>(rasterThreads_);
    JobGroup& group = *rasterJobs_;
    auto drawBatch = [&] {
        if (batch.empty()) return;
        // The largest first: a large drawing is cut into layers, which the
        // threads take before the small drawings still waiting.
        std::vector<std::size_t> order = batch;
        auto pixels = [&](std::size_t i) {
            return std::int64_t(missingAt_[i].box.w) * std::int64_t(missingAt_[i].box.h);
        };
        if (missingAt_.size() == missing_.size())
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return pixels(a) > pixels(b); });
        runJobs(&group, order.size(), [&](std::size_t i) {
            cache_->get(missing_[order[i]].first, missing_[order[i]].second, &group);
        });
        if (judge)
            for (std::size_t i : batch)
                if (auto r = cache_->find(missing_[i].first))
                    covers(missingAt_[i].m * r->toLocal(), missingAt_[i].alpha, *r);
        batch.clear();
    };
    for (std::size_t i = missing_.size(); i-- > 0;) {
        const auto& [key, look] = missing_[i];
        if (drawn.contains(key)) continue;  // one picture shown twice: drawn once
        if (judge) {
            const MissingAt& at = missingAt_[i];
            for (std::size_t q = at.below; q < quadsAbove; ++q)
                if (soft_[q].exact)
                    covers(soft_[q].texToOut, soft_[q].alpha / 255.0, *soft_[q].raster);
            quadsAbove = std::min(quadsAbove, at.below);
            // Left for the caller in an earlier frame and not taken: drawn now.
            auto listed = std::find_if(hidden_.begin(), hidden_.end(),
                                       [&](const Hidden& h) { return h.key == key; });
            const bool due = listed != hidden_.end() && listed->frame != frame_;
            if (due) hidden_.erase(listed);
            auto hides = [&] {
                if (due || at.inGroup || look.kind != Look::Kind::Drawing ||
                    !coverage_.covers(at.box))
                    return false;
                leaveForLater(key, look);
                hiddenNow_.insert(key);
                --stats_.rasterised;
                return true;
            };
            if (hides()) continue;
            // Drawn with the batch, unless where the batch may draw could
            // hide it: then the batch goes first, and it is judged again.
            batchBoxes.clear();
            for (std::size_t j : batch)
                if (intersects(missingAt_[j].box, at.box)) batchBoxes.push_back(missingAt_[j].box);
            if (!batchBoxes.empty() && coverage_.coversWith(at.box, batchBoxes)) {
                drawBatch();
                if (hides()) continue;
            }
        }
        drawn.insert(key);
        hiddenNow_.erase(key);
        batch.push_back(i);
    }
    drawBatch();
    missing_.clear();
    missingAt_.clear();
}

void Renderer::leaveForLater(std::uint64_t key, const Look& look) {
    if (handedOver_.contains(key) ||
        std::any_of(hidden_.begin(), hidden_.end(), [&](const Hidden& h) { return h.key == key; }))
        return;
    hidden_.push_back({key, look, frame_});
}

std::vector<std::pair<std::uint64_t, Look>> Renderer::takeHidden() {
    std::vector<std::pair<std::uint64_t, Look>> out;
    for (Hidden& h : hidden_) {
        handedOver_.insert(h.key);
        out.emplace_back(h.key, std::move(h.look));
    }
    hidden_.clear();
    return out;
}

Renderer::Tex Renderer::makeTex(std::shared_ptr<const Raster> r) {
    Tex t;
    t.lastFrame = frame_;
    if (!r || r->empty()) return t;
    t.toLocal = r->toLocal();
    if (r->tiles.fits(r->width, r->height)) {
        t.tiles = r->tiles;
    } else {
        t.tiles.reset(r->width, r->height);
        t.tiles.classify(r->pixels.data(), r->width, 0, 0, r->width, r->height);
    }
    if (target_) {
        t.raster = std::move(r);  // the cache's own pixels: no copy
    } else {
        t.texture = upload(*r, &t.bytes);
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
    if (target_) {
        // Software composing shows the cache's rasters themselves.
        cache_->takePrepared();
        return 0;
    }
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
        textures_.emplace(key, makeTex(std::move(r)));
        ++done;
    }
    return done;
}

// --- groups: masked objects and containers with filters ---

namespace {

// f(child, its matrix in the box, its opacity and colour transform as
// inherited) for each child of a box, in order.
template <class F>
void eachChild(rt::Container& box, double alpha, const rt::ColorTransform& ct, F&& f) {
    for (const auto& child : box.children()) {
        const rt::ColorTransform c =
            child->colorTransform().isIdentity() ? ct : ct.concat(child->colorTransform());
        f(*child, child->localMatrix(), alpha * child->alpha(), c);
    }
}

}  // namespace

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
        eachChild(*box, alpha, ct,
                  [&](const rt::DisplayObject& child, const rt::Matrix& local, double a,
                      const rt::ColorTransform& c) {
                      k.add(signature(child, rel * local, screen * local, a, c, false));
                  });
        return k.value();
    }
    // A group's own filters are applied to the whole group, not to its leaf.
    const LeafLook l = leafLook(o, screen, ct, 1, !root, false);
    if (!l.key) return 0;
    k.add(l.key);
    hashMatrix(k, rel);
    k.add(alpha * l.alpha);
    return k.value();
}

void Renderer::paintTree(Raster& target, const rt::DisplayObject& o, const rt::Matrix& toPixels,
                         const rt::Matrix& screen, double alpha, const rt::ColorTransform& ct,
                         bool root) {
    if (!root) {
        if (!o.visible() || o.usedAsMask() || !(alpha > 0)) return;
        if (needsGroup(o)) {
            const Raster r = groupRaster(o, screen, ct);
            paintRaster(target, r, toPixels * r.toLocal(), alpha);
            return;
        }
    }
    if (auto* box = const_cast<rt::DisplayObject&>(o).asContainer()) {
        eachChild(*box, alpha, ct,
                  [&](const rt::DisplayObject& child, const rt::Matrix& local, double a,
                      const rt::ColorTransform& c) {
                      paintTree(target, child, toPixels * local, screen * local, a, c, false);
                  });
        return;
    }
    const LeafLook l = leafLook(o, screen, ct, 1, !root, false);
    if (auto r = leafRaster(o, l, !root))
        paintRaster(target, *r, toPixels * r->toLocal(), alpha * l.alpha);
}

std::size_t Renderer::undrawnOfGroup(const rt::DisplayObject& o, const rt::Matrix& screen,
                                     const rt::ColorTransform& ct, bool later) {
    std::size_t count = 0;
    undrawnIn(o, screen, 1, ct, true, later, count);
    const auto mask = o.mask();
    if (mask && !dynamic_cast<const rt::Shape*>(mask.get())) {
        const rt::Matrix rel = o.concatenatedMatrix().inverted() * mask->concatenatedMatrix();
        undrawnIn(*mask, screen * rel, 1, {}, true, later, count);
    }
    return count;
}

void Renderer::undrawnIn(const rt::DisplayObject& o, const rt::Matrix& screen, double alpha,
                         const rt::ColorTransform& ct, bool root, bool later, std::size_t& count) {
    // The walk of paintTree and groupRaster, the same looks asked for.
    if (!root) {
        if (!o.visible() || o.usedAsMask() || !(alpha > 0)) return;
        if (needsGroup(o)) {
            count += undrawnOfGroup(o, screen, ct, later);
            return;
        }
    }
    if (auto* box = const_cast<rt::DisplayObject&>(o).asContainer()) {
        eachChild(*box, alpha, ct,
                  [&](const rt::DisplayObject& child, const rt::Matrix& local, double a,
                      const rt::ColorTransform& c) {
                      undrawnIn(child, screen * local, a, c, false, later, count);
                  });
        return;
    }
    const LeafLook l = leafLook(o, screen, ct, 1, !root, false);
    if (!l.key || cache_->find(l.key)) return;
    ++count;
    if (later) {
        leaveForLater(l.key, lookOf(o, l, !root));
        return;
    }
    ++stats_.rasterised;
    missing_.emplace_back(l.key, lookOf(o, l, !root));
    missingAt_.push_back(
        {pixelBox(o.contentBounds(), screen, outW_, outH_), screen, 0, soft_.size(), true});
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
    paintTree(out, o, f.toPixels(), screen, 1, ct, true);
    if (auto mask = o.mask()) {
        const int stride = coverageStride(f.width);
        std::vector<unsigned char> cov(std::size_t(stride) * f.height, 0);
        const rt::Matrix rel = o.concatenatedMatrix().inverted() * mask->concatenatedMatrix();
        if (auto* s = dynamic_cast<const rt::Shape*>(mask.get())) {
            const auto& cmds = s->commands();
            paintCoverage(cov.data(), f.width, f.height, stride, cmds.data(),
                          cmds.data() + cmds.size(), f.toPixels() * rel);
        } else {
            Raster argb = scratch(f.width, f.height);
            paintTree(argb, *mask, f.toPixels() * rel, screen * rel, 1, {}, true);
            for (int y = 0; y < f.height; ++y)
                for (int x = 0; x < f.width; ++x)
                    cov[std::size_t(y) * stride + x] =
                        argb.pixels[std::size_t(y) * f.width + x] >> 24;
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
    // A shape mask with nothing painted yet (a floor still to be rubbed
    // clean) shows none of the content: nothing to compose, and its looks
    // are drawn ahead by the warm-up rather than in this frame.
    const auto* maskShape = dynamic_cast<const rt::Shape*>(o.mask().get());
    if (maskShape && maskShape->commands().empty()) {
        if (collecting_) undrawnOfGroup(o, m, ct, true);
        return;
    }
    // Looks of the group not drawn yet are drawn with the frame's others,
    // on several threads, before it is composed.
    if (collecting_ && missingAt_.size() == missing_.size() && undrawnOfGroup(o, m, ct, false) > 0)
        return;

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
        paintTree(g.content, o, toPx, m, 1, ct, true);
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
            g.stride = coverageStride(f.width);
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
                Raster argb = scratch(f.width, f.height);
                paintTree(argb, *mask, maskToPx, m * rel, 1, {}, true);
                for (int y = 0; y < f.height; ++y)
                    for (int x = 0; x < f.width; ++x)
                        g.coverage[std::size_t(y) * g.stride + x] =
                            argb.pixels[std::size_t(y) * f.width + x] >> 24;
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
    const bool haveOutput = target_ ? !g.shown.empty() : g.texture != nullptr;
    if (!haveOutput) dirty = whole;

    // Masked content at the group's pixels, for the dirty rectangle.
    auto maskInto = [&](std::uint32_t* out, const SDL_Rect& area) {
        for (int y = area.y; y < area.y + area.h; ++y) {
            const std::uint32_t* src = &g.content.pixels[std::size_t(y) * f.width + area.x];
            std::uint32_t* dst = &out[std::size_t(y) * f.width + area.x];
            if (g.maskValid) {
                const unsigned char* cov = &g.coverage[std::size_t(y) * g.stride + area.x];
                for (int x = 0; x < area.w; ++x) {
                    const std::uint32_t px = src[x];
                    const unsigned c = cov[x];
                    dst[x] = c == 255 || px == 0 ? px : scalePixel(px, c);
                }
            } else {
                std::memcpy(dst, src, std::size_t(area.w) * 4);
            }
        }
    };
    const rt::Matrix groupToLocal{1 / f.sx, 0, 0, 1 / f.sy, f.x0 / f.sx, f.y0 / f.sy};
    if (dirty.w > 0 && dirty.h > 0) {
        ++stats_.uploads;
        if (o.filters().empty() && target_) {
            // The composite itself is what is shown: only the dirty part anew.
            Raster& r = g.shown;
            if (r.width != f.width || r.height != f.height) {
                r = Raster{};
                r.width = f.width;
                r.height = f.height;
                r.pixels.assign(std::size_t(f.width) * f.height, 0u);
                r.tiles.reset(f.width, f.height);
                dirty = whole;
            }
            maskInto(r.pixels.data(), dirty);
            r.tiles.classify(r.pixels.data(), f.width, dirty.x, dirty.y, dirty.w, dirty.h);
            --stats_.uploads;  // nothing uploaded
        } else if (o.filters().empty()) {
            // Masked content into the dirty rectangle of the texture.
            if (!g.texture || g.texWidth != f.width || g.texHeight != f.height) {
                g.texture = createTexture(f.width, f.height);
                g.texWidth = f.width;
                g.texHeight = f.height;
                g.local = f.local();
                dirty = whole;
            }
            g.scratch.resize(std::size_t(f.width) * f.height);
            maskInto(g.scratch.data(), dirty);
            for (int y = dirty.y; y < dirty.y + dirty.h; ++y) {
                std::uint32_t* row = &g.scratch[std::size_t(y) * f.width + dirty.x];
                writeTexels(row, std::size_t(dirty.w), row);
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
            if (g.maskValid) maskInto(masked.pixels.data(), whole);
            for (const auto& filter : o.filters()) masked = withDropShadow(masked, filter);
            masked.tiles.reset(masked.width, masked.height);
            masked.tiles.classify(masked.pixels.data(), masked.width, 0, 0, masked.width,
                                  masked.height);
            if (target_) {
                g.shown = std::move(masked);
                dirty = {0, 0, g.shown.width, g.shown.height};
            } else {
                std::size_t bytes = 0;
                g.texture = upload(masked, &bytes);
                g.texWidth = masked.width;
                g.texHeight = masked.height;
                g.local = masked.localRect();
                g.tiles = masked.tiles;
                --stats_.uploads;  // counted by upload
            }
        }
        ++g.version;
    }
    if (target_) {
        if (g.shown.empty()) return;
        const rt::Matrix toLocal = o.filters().empty() ? groupToLocal : g.shown.toLocal();
        KeyHash id;
        id.add(std::uint64_t(reinterpret_cast<std::uintptr_t>(&g)));
        id.add(std::uint64_t(7));
        // Changed in place: the same quad, with the part that changed.
        pushSoft(g.shown, toLocal, m, alpha, id.value(),
                 dirty.w > 0 && dirty.h > 0 ? &dirty : nullptr);
        return;
    }
    if (g.texture)
        pushTexture(g.texture.get(), g.tiles,
                    rt::Matrix{g.local.width / g.tiles.width, 0, 0, g.local.height / g.tiles.height,
                               g.local.x, g.local.y},
                    m, alpha);
}

// --- software composing ---

void Renderer::addDamage(SDL_Rect r) {
    r = intersection(r, {0, 0, outW_, outH_});
    if (r.w <= 0 || r.h <= 0) return;
    // Overlapping rectangles are composed once, as their union.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < damage_.size(); ++i) {
            if (intersects(damage_[i], r)) {
                r = unite(r, damage_[i]);
                damage_.erase(damage_.begin() + std::ptrdiff_t(i));
                merged = true;
                break;
            }
        }
    }
    damage_.push_back(r);
    if (damage_.size() > kMaxDamageRects) {
        SDL_Rect all = damage_.front();
        for (const SDL_Rect& d : damage_) all = unite(all, d);
        damage_.assign(1, all);
    }
}

bool Renderer::composeSoft() {
    damage_.clear();
    SDL_Surface* s = target_;
    if (!s || s->format->BytesPerPixel != 4) return false;
    outW_ = std::min(outW_, s->w);
    outH_ = std::min(outH_, s->h);
    drawnNow_.clear();
    for (const SoftQuad& q : soft_) drawnNow_.push_back({q.id, q.box});
    const bool full = full_ || s != shownTarget_ || s->w != shownW_ || s->h != shownH_ ||
                      background_ != shownBackground_;
    if (full) {
        addDamage({0, 0, outW_, outH_});
    } else {
        // What differs from the frame shown: quads gone or come, and parts
        // of rasters changed in place.
        auto byId = [](const Drawn& x, const Drawn& y) { return x.id < y.id; };
        sortedOld_.assign(shown_.begin(), shown_.end());
        sortedNew_.assign(drawnNow_.begin(), drawnNow_.end());
        std::sort(sortedOld_.begin(), sortedOld_.end(), byId);
        std::sort(sortedNew_.begin(), sortedNew_.end(), byId);
        changed_.clear();
        std::set_symmetric_difference(sortedOld_.begin(), sortedOld_.end(), sortedNew_.begin(),
                                      sortedNew_.end(), std::back_inserter(changed_), byId);
        for (const Drawn& d : changed_) addDamage(d.box);
        for (const SDL_Rect& d : pendingDamage_) addDamage(d);
        // Quads kept but restacked: everything anew.
        auto in = [&](const std::vector<Drawn>& sorted, std::uint64_t id) {
            return std::binary_search(sorted.begin(), sorted.end(), Drawn{id, {}}, byId);
        };
        std::size_t i = 0, j = 0;
        for (;;) {
            while (i < shown_.size() && !in(sortedNew_, shown_[i].id)) ++i;
            while (j < drawnNow_.size() && !in(sortedOld_, drawnNow_[j].id)) ++j;
            if (i == shown_.size() || j == drawnNow_.size()) break;
            if (shown_[i].id != drawnNow_[j].id) {
                damage_.clear();
                addDamage({0, 0, outW_, outH_});
                break;
            }
            ++i;
            ++j;
        }
    }
    full_ = false;
    shownTarget_ = s;
    shownW_ = s->w;
    shownH_ = s->h;
    shownBackground_ = background_;
    shown_.swap(drawnNow_);
    if (damage_.empty()) return false;

    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    const std::uint32_t bg = 0xff000000u | background_;
    for (const SDL_Rect& d : damage_) {
        for (int y = d.y; y < d.y + d.h; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(s->pixels) +
                                                         std::size_t(y) * s->pitch);
            std::fill(row + d.x, row + d.x + d.w, bg);
        }
        for (const SoftQuad& q : soft_)
            if (intersects(q.box, d)) blit(q, intersection(q.box, d));
        stats_.composed += long(d.w) * d.h;
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return true;
}

void Renderer::blit(const SoftQuad& q, const SDL_Rect& clip) {
    const Raster& r = *q.raster;
    SDL_Surface* s = target_;
    auto rowOf = [&](int y) {
        return reinterpret_cast<std::uint32_t*>(static_cast<unsigned char*>(s->pixels) +
                                                std::size_t(y) * s->pitch);
    };
    const unsigned a8 = q.alpha;
    if (q.exact) {
        // One texel to a pixel; opaque tiles copied, empty ones skipped.
        const int x0 = clip.x, x1 = clip.x + clip.w;
        for (int y = clip.y; y < clip.y + clip.h; ++y) {
            const int ty = y - q.y;
            const std::uint32_t* src = &r.pixels[std::size_t(ty) * r.width];
            std::uint32_t* dst = rowOf(y);
            const std::uint8_t* kinds = &r.tiles.kinds[std::size_t(ty / kTile) * r.tiles.cols];
            for (int x = x0; x < x1;) {
                const int tx = x - q.x;
                const int end = std::min(x1, q.x + (tx / kTile + 1) * kTile);
                const std::uint8_t kind = kinds[tx / kTile];
                if (kind == Tiles::Opaque && a8 == 255) {
                    std::memcpy(dst + x, src + tx, std::size_t(end - x) * 4);
                } else if (kind != Tiles::Empty) {
                    if (a8 == 255)
                        overRow(dst + x, src + tx, end - x);
                    else
                        overRowFaded(dst + x, src + tx, end - x, a8);
                }
                x = end;
            }
        }
        return;
    }
    // Scaled or turned (while it moves): each pixel's centre sampled from
    // the four texels around it, a row at a time, then blended as a row.
    const rt::Matrix inv = q.texToOut.inverted();
    if (sampled_.size() < std::size_t(clip.w)) sampled_.resize(std::size_t(clip.w));
    if (texelRow_.size() < std::size_t(r.width) + 2) texelRow_.resize(std::size_t(r.width) + 2);
    for (int y = clip.y; y < clip.y + clip.h; ++y) {
        // Texel coordinates (less half a texel) of the row's first pixel centre.
        const double px = clip.x + 0.5, py = y + 0.5;
        const double u = inv.a * px + inv.c * py + inv.tx - 0.5;
        const double v = inv.b * px + inv.d * py + inv.ty - 0.5;
        sampleRow(sampled_.data(), r, u, v, inv.a, inv.b, clip.w, texelRow_.data());
        std::uint32_t* dst = rowOf(y) + clip.x;
        if (a8 == 255)
            overRow(dst, sampled_.data(), clip.w);
        else
            overRowFaded(dst, sampled_.data(), clip.w, a8);
    }
}

// --- housekeeping ---

void Renderer::releaseTextures() {
    // The quads of the last frame point into what goes: the next frame is
    // flattened and drawn whole.
    quads_.clear();
    soft_.clear();
    textures_.clear();
    groups_.clear();
    toUpload_.clear();
    textureBytes_ = 0;
    sdlSignature_ = 0;
    full_ = true;
}

void Renderer::sweep() {
    std::erase_if(handedOver_, [&](std::uint64_t key) { return cache_->contains(key); });
    std::erase_if(hidden_, [&](const Hidden& h) { return frame_ - h.frame > kTextureIdleFrames; });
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
