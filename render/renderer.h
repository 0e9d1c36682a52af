// Composing the display tree, into a 32-bit surface (software) or with an
// SDL renderer (accelerated).
//
// Every frame the tree is flattened, in stacking order, into quads carrying
// their accumulated transform and opacity; each quad shows the raster of
// what the object looks like, drawn once (render/raster.h) and kept while
// it looks the same. An object that holds still is drawn exactly as shown
// (scaled, turned, mirrored and faded into its pixels), so that nearly
// every quad is a plain copy, one pixel to a pixel. Shapes that draw
// nothing visible (tap areas) are not drawn. The stage is stretched to
// fill the output exactly.
//
// Software composing blends the rasters themselves (premultiplied) into
// the surface: no second copy of any picture. It composes nothing when the
// quads are those of the last frame, and otherwise only the rectangles
// where they differ (damage()). Masked objects, and containers with filters, are composed
// into one texture of their own on the CPU; a shape used as a mask is kept
// as a persistent 8-bit coverage image into which only the newly drawn
// commands are painted, so revealing costs the same after ten circles as
// after ten thousand. Objects used as masks are not drawn; hidden and fully
// transparent objects are skipped; clips turned in three dimensions are
// drawn flat.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "render/cache.h"
#include "render/coverage.h"
#include "render/parallel.h"
#include "runtime/display.h"

namespace rt {
class Player;
class Stage;
}  // namespace rt

namespace render {

class Renderer {
  public:
    // Draws through sdl (which must outlive this renderer), with rasters
    // from cache.
    Renderer(SDL_Renderer* sdl, std::shared_ptr<RasterCache> cache);
    // Composes into a 32-bit surface of red, green and blue bytes from the
    // high one (ARGB8888 or RGB888), which must outlive its use.
    Renderer(SDL_Surface* target, std::shared_ptr<RasterCache> cache);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // One frame: the stage's background, then every shown object, stretched
    // to the whole output. The caller presents it when this returns true;
    // false: the output already shows exactly this frame.
    bool draw(rt::Stage& stage);
    // The two halves of draw: the tree into quads (rasterising and uploading
    // what is new), then the quads onto the output.
    void flatten(rt::Stage& stage, int outputWidth, int outputHeight);
    bool compose();
    // Software: a new target surface (the window's, after a resize).
    void setTarget(SDL_Surface* target);
    // The next compose draws the whole output (its pixels were lost).
    void invalidate() { full_ = true; }
    // Software: the rectangles the last compose drew.
    const std::vector<SDL_Rect>& damage() const { return damage_; }
    bool software() const { return target_ != nullptr; }

    // How many threads draw the looks a frame lacks (a page shown first):
    // by default the cores the process may run on, at most 4. On one they
    // are drawn from the top down and those wholly under opaque pixels left
    // for later (takeHidden); on more, all at once, the largest first,
    // which costs less time than waiting to see what hides what.
    void setRasterThreads(unsigned threads) { rasterThreads_ = std::max(1u, threads); }
    // Where the caller has the looks of takeHidden() drawn ahead (the
    // window's warm-up): an object growing or shrinking whose next look is
    // not drawn yet is shown with the look it had (drawn at two thirds to
    // twice the scale now wanted), and the new one is left for the
    // warm-up, so that a scaling animation (the logo) does not wait for
    // rasterising. Off by default: a scenario's frames and screenshots do
    // not depend on a worker's pace.
    void setStandIns(bool on) { standIns_ = on; }

    // Uploads textures for rasters the warm-up drew, for about budgetMs
    // (at least one); returns how many.
    int uploadPrepared(double budgetMs);
    // Looks that frames so far left undrawn, wholly hidden under opaque
    // pixels of what lies above them (a page shown first draws what shows
    // first). The caller has them drawn ahead before they show (by the
    // warm-up); those not taken are drawn with the next frame.
    std::vector<std::pair<std::uint64_t, Look>> takeHidden();
    // Rasters the warm-up drew that have no texture yet (as last seen).
    std::size_t awaitingUpload() const { return toUpload_.size(); }
    // Lets go of every texture (low memory); the next frame makes those it
    // shows again, from the raster cache or anew.
    void releaseTextures();
    std::size_t textureCount() const { return textures_.size() + groups_.size(); }

    struct Stats {
        int objects = 0;  // objects (leaves and groups) drawn in the last frame
        int quads = 0;    // textured quads they took
        int scaled = 0;   // objects not copied one pixel to a pixel (scaled or turned on the way)
        int rasterised = 0;   // looks drawn during the last frame (not by the warm-up)
        int uploads = 0;      // textures made or updated in the last frame
        int maskUpdates = 0;  // persistent masks that took new commands
        int composites = 0;   // masked or filtered groups composed anew
        long composed = 0;    // output pixels composed (software; all of them when accelerated)
        std::size_t textures = 0;
        std::size_t textureBytes = 0;
    };
    const Stats& stats() const { return stats_; }
    // True when textures hold premultiplied alpha (the renderer blends it);
    // otherwise straight alpha.
    bool premultiplied() const { return premultiplied_; }
    const std::shared_ptr<RasterCache>& cache() const { return cache_; }

  private:
    struct TextureDeleter {
        void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
    };
    using Texture = std::unique_ptr<SDL_Texture, TextureDeleter>;
    struct Tex {
        Texture texture;                       // accelerated; null for an empty raster
        std::shared_ptr<const Raster> raster;  // software: the raster itself
        rt::Matrix toLocal;                    // its pixels to object coordinates
        Tiles tiles;
        std::size_t bytes = 0;
        std::uint64_t lastFrame = 0;
    };
    struct Quad {
        SDL_Texture* texture;
        SDL_BlendMode blend;
        SDL_Vertex v[4];
    };
    // A quad of the software compositor: a premultiplied raster mapped to
    // the output, copied pixel for pixel when exact.
    struct SoftQuad {
        const Raster* raster;
        rt::Matrix texToOut;
        bool exact = false;
        int x = 0, y = 0;  // exact: where its top-left pixel goes
        std::uint8_t alpha = 255;
        SDL_Rect box{};        // output pixels it may touch
        std::uint64_t id = 0;  // equal ids draw equal pixels
    };
    struct Drawn {
        std::uint64_t id;
        SDL_Rect box;
    };
    struct ShapeMemo {
        std::weak_ptr<const rt::Object> owner;
        std::uint64_t generation = 0;
        std::size_t count = 0;
        std::uint64_t key = 0;
        bool shows = false;  // some command draws something visible
        std::uint64_t lastFrame = 0;
    };
    // How an object was last shown, to tell one holding still: its scale,
    // and its whole turn and opacity.
    struct ScaleMemo {
        // The object it is of: a new object at a freed one's address is
        // seen for the first time, not as the old one changed.
        std::weak_ptr<const rt::Object> owner;
        double sx = 0, sy = 0;
        double a = 0, b = 0, c = 0, d = 0, alpha = -1;
        std::uint64_t changed = 0;      // frame the scale last changed, 0: never
        std::uint64_t turnChanged = 0;  // frame the turn or opacity last changed
        std::uint64_t seen = 0;
        LeafPlan shown;  // the look it was last shown with (with stand-ins)
    };
    using LeafLook = LeafPlan;
    struct BitmapMemo {
        std::weak_ptr<const rt::Object> owner;
        std::uint64_t key = 0;
    };
    // Geometry of a group's pixels: origin pixel, size and scale.
    struct Frame {
        int x0 = 0, y0 = 0, width = 0, height = 0;
        double sx = 1, sy = 1;
        bool operator==(const Frame&) const = default;
        // Object coordinates to the group's pixels.
        rt::Matrix toPixels() const { return {sx, 0, 0, sy, -double(x0), -double(y0)}; }
        rt::Rect local() const { return {x0 / sx, y0 / sy, width / sx, height / sy}; }
    };
    struct Group {
        std::weak_ptr<const rt::Object> owner;
        Frame frame;
        bool haveContent = false;
        std::uint64_t contentSig = 0;
        Raster content;  // premultiplied composite of the object, unmasked
        // The mask, as 8-bit coverage over the group's pixels.
        std::weak_ptr<const rt::Object> maskOwner;
        bool maskValid = false;
        bool maskIsShape = false;
        std::uint64_t maskGeneration = 0;
        std::size_t painted = 0;  // shape commands already in the coverage
        rt::Matrix maskToPixels;
        std::uint64_t maskSig = 0;
        std::vector<unsigned char> coverage;
        int stride = 0;
        // What is on screen.
        std::uint64_t filterSig = 0;
        Texture texture;
        int texWidth = 0, texHeight = 0;
        rt::Rect local;
        Tiles tiles;
        std::vector<std::uint32_t> scratch;
        Raster shown;  // software: the masked (and filtered) composite
        std::uint64_t version = 0;
        std::uint64_t lastFrame = 0;
    };

    void visit(const rt::DisplayObject& o, const rt::Matrix& parent, double alpha,
               const rt::ColorTransform& ct);
    void emitLeaf(const rt::DisplayObject& o, const rt::Matrix& m, double alpha,
                  const rt::ColorTransform& ct);
    void emitGroup(const rt::DisplayObject& o, const rt::Matrix& m, double alpha,
                   const rt::ColorTransform& ct);
    // Quads for a texture covering local (object coordinates), mapped to the
    // output by m.
    void pushTexture(SDL_Texture* t, const Tiles& tiles, const rt::Matrix& toLocal,
                     const rt::Matrix& m, double alpha);
    // A software quad of raster r whose pixels map to object coordinates
    // by toLocal; damage, when given, is the part of r that changed.
    void pushSoft(const Raster& r, const rt::Matrix& toLocal, const rt::Matrix& m, double alpha,
                  std::uint64_t id, const SDL_Rect* damage = nullptr);
    void pushQuad(SDL_Texture* t, SDL_BlendMode blend, const rt::Point (&corners)[4],
                  const float (&uv)[4], SDL_Color color);
    bool onScreen(const rt::Rect& local, const rt::Matrix& m, double pad) const;

    // The key of a leaf's content (0 for an object that draws nothing).
    std::uint64_t contentKey(const rt::DisplayObject& o);
    Look lookOf(const rt::DisplayObject& o, const LeafLook& look, bool withFilters) const;
    // The leaf's raster for its screen transform and colour; null when empty.
    std::shared_ptr<const Raster> leafRaster(const rt::DisplayObject& o, const LeafLook& look,
                                             bool withFilters);
    // The leaf's look shown by screen with colour ct and opacity alpha;
    // bake: turn and opacity may be drawn into its pixels.
    LeafLook leafLook(const rt::DisplayObject& o, const rt::Matrix& screen,
                      const rt::ColorTransform& ct, double alpha, bool withFilters, bool bake);
    // The raster scale of an object shown by screen (rasterScale, steady
    // when its scale has not changed for a few frames).
    bool rasterScaleOf(const rt::DisplayObject& o, const rt::Matrix& screen, double& sx,
                       double& sy);
    // Whether the object's scale, and its turn and opacity, held still.
    void steadiness(const rt::DisplayObject& o, const rt::Matrix& screen, double alpha, bool& scale,
                    bool& turn);
    Tex* textureFor(const LeafLook& look, const rt::DisplayObject& o);
    // The texture of the look o was last shown with, to show while its new
    // look (not drawn yet, left for the warm-up) is drawn; null where it
    // should be drawn now.
    Tex* standInFor(const rt::DisplayObject& o, const LeafLook& look, std::uint64_t& key);
    Texture createTexture(int width, int height);
    Texture upload(const Raster& r, std::size_t* bytes);
    Tex makeTex(std::shared_ptr<const Raster> r);
    // Rasterises the looks the last pass found missing, on several threads.
    void rasteriseMissing();
    bool composeSoft();
    bool composeSdl();
    void addDamage(SDL_Rect r);
    void blit(const SoftQuad& q, const SDL_Rect& clip);
    void writeTexels(const std::uint32_t* premul, std::size_t n, std::uint32_t* out) const;

    // What a subtree draws: a hash of every shown leaf's look, place and
    // opacity, relative to the subtree's root.
    std::uint64_t signature(const rt::DisplayObject& o, const rt::Matrix& rel,
                            const rt::Matrix& screen, double alpha, const rt::ColorTransform& ct,
                            bool root);
    // Paints a subtree over a raster's pixels (toPixels maps o's
    // coordinates there; screen maps them to the output).
    void paintTree(Raster& target, const rt::DisplayObject& o, const rt::Matrix& toPixels,
                   const rt::Matrix& screen, double alpha, const rt::ColorTransform& ct, bool root);
    // The looks a group shows that are not drawn yet (its content's, and
    // those of nested groups and of masks that are not shapes): listed
    // missing, to be drawn with the frame's others, or, for a group that
    // shows nothing yet, left for the warm-up. Returns how many.
    std::size_t undrawnOfGroup(const rt::DisplayObject& o, const rt::Matrix& screen,
                               const rt::ColorTransform& ct, bool later);
    void undrawnIn(const rt::DisplayObject& o, const rt::Matrix& screen, double alpha,
                   const rt::ColorTransform& ct, bool root, bool later, std::size_t& count);
    // A masked or filtered object composed whole, for one nested in another group.
    Raster groupRaster(const rt::DisplayObject& o, const rt::Matrix& screen,
                       const rt::ColorTransform& ct);
    static bool needsGroup(const rt::DisplayObject& o);
    Frame frameFor(const rt::DisplayObject& o, const rt::Matrix& screen);
    void sweep();

    SDL_Renderer* sdl_ = nullptr;
    SDL_Surface* target_ = nullptr;
    std::shared_ptr<RasterCache> cache_;
    bool premultiplied_ = false;
    bool software_ = false;  // SDL's software renderer
    SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
    int outW_ = 0, outH_ = 0;
    std::uint32_t background_ = 0xffffff;
    std::uint64_t frame_ = 0;
    Stats stats_;

    std::vector<Quad> quads_;
    std::vector<SoftQuad> soft_;
    // What the output shows (software), to compose only what changed.
    bool full_ = true;
    SDL_Surface* shownTarget_ = nullptr;
    int shownW_ = 0, shownH_ = 0;
    std::uint32_t shownBackground_ = 0;
    std::vector<Drawn> shown_, drawnNow_, sortedOld_, sortedNew_, changed_;
    std::vector<SDL_Rect> damage_, pendingDamage_;
    std::uint64_t sdlSignature_ = 0;  // accelerated: the last frame's quads
    // Looks found missing while flattening, rasterised together.
    bool collecting_ = false;
    bool standIns_ = false;
    std::vector<std::pair<std::uint64_t, Look>> missing_;
    // Where each missing look goes: an upper bound of its pixels on the
    // output, its map and alpha there, and how many quads lie beneath it.
    struct MissingAt {
        SDL_Rect box{};
        rt::Matrix m;
        double alpha = 1;
        std::size_t below = 0;
        bool inGroup = false;  // composed into a group: never judged hidden, covers nothing
    };
    std::vector<MissingAt> missingAt_;
    Coverage coverage_;
    // Most threads drawing a frame's missing looks.
    static constexpr unsigned kRasterThreads = 4;
    unsigned rasterThreads_ = std::min(usableCores(), kRasterThreads);
    // Their threads, kept from frame to frame rather than started for each
    // frame that lacks pictures (with threads of their own, first page
    // turns on 4 cores went over the budget about twice as often).
    std::unique_ptr<JobGroup> rasterJobs_;
    // Looks left undrawn under opaque pixels: in this frame; listed for
    // takeHidden(), with the frame that first left them; taken by it.
    std::unordered_set<std::uint64_t> hiddenNow_;
    struct Hidden {
        std::uint64_t key;
        Look look;
        std::uint64_t frame;
    };
    std::vector<Hidden> hidden_;
    std::unordered_set<std::uint64_t> handedOver_;
    // Lists a look undrawn for takeHidden(), once, unless handed over already.
    void leaveForLater(std::uint64_t key, const Look& look);
    // After a resize, the looks of the old size are let go once the new
    // one held for a while.
    int lastW_ = 0, lastH_ = 0;
    std::uint64_t resizedAt_ = 0;
    std::uint64_t resizeMark_ = 0;
    std::unordered_map<std::uint64_t, Tex> textures_;
    std::size_t textureBytes_ = 0;
    std::unordered_map<const rt::DisplayObject*, ShapeMemo> shapes_;
    std::unordered_map<const rt::DisplayObject*, BitmapMemo> bitmaps_;
    std::unordered_map<const rt::DisplayObject*, ScaleMemo> scales_;
    std::unordered_map<const rt::DisplayObject*, Group> groups_;
    std::deque<std::uint64_t> toUpload_;
    std::vector<std::uint32_t> texels_;
    std::vector<std::uint32_t> sampled_;   // a row of a scaled or turned quad, sampled
    std::vector<std::uint32_t> texelRow_;  // the texel rows it lies between, blended
};

// Lets input hit a drawing only where it is painted (alpha above a small
// threshold at that point of its raster).
void installDrawingHitTest(rt::Player& player, std::shared_ptr<RasterCache> cache);

}  // namespace render
