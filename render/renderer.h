// Composing the display tree with an SDL renderer.
//
// Every frame the tree is flattened, in stacking order, into textured quads
// carrying their accumulated transform and opacity; each quad's texture is
// the raster of what the object looks like, drawn once (render/raster.h)
// and kept while it looks the same. The stage is stretched to fill the
// output exactly. Masked objects, and containers with filters, are composed
// into one texture of their own on the CPU; a shape used as a mask is kept
// as a persistent 8-bit coverage image into which only the newly drawn
// commands are painted, so revealing costs the same after ten circles as
// after ten thousand. Objects used as masks are not drawn; hidden and fully
// transparent objects are skipped; clips turned in three dimensions are
// drawn flat.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "render/cache.h"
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
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // One frame: the stage's background, then every shown object, stretched
    // to the whole output. The caller presents it.
    void draw(rt::Stage& stage);
    // The two halves of draw: the tree into quads (rasterising and uploading
    // what is new), then the quads onto the output.
    void flatten(rt::Stage& stage, int outputWidth, int outputHeight);
    void compose();

    // Uploads textures for rasters the warm-up drew, for about budgetMs
    // (at least one); returns how many.
    int uploadPrepared(double budgetMs);
    // Rasters the warm-up drew that have no texture yet (as last seen).
    std::size_t awaitingUpload() const { return toUpload_.size(); }

    struct Stats {
        int objects = 0;      // objects (leaves and groups) drawn in the last frame
        int quads = 0;        // textured quads they took
        int rasterised = 0;   // looks drawn during the last frame (not by the warm-up)
        int uploads = 0;      // textures made or updated in the last frame
        int maskUpdates = 0;  // persistent masks that took new commands
        int composites = 0;   // masked or filtered groups composed anew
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
        Texture texture;  // null for an empty raster
        rt::Rect local;   // what it covers, in object coordinates
        Tiles tiles;
        std::size_t bytes = 0;
        std::uint64_t lastFrame = 0;
    };
    struct Quad {
        SDL_Texture* texture;
        SDL_BlendMode blend;
        SDL_Vertex v[4];
    };
    struct ShapeMemo {
        std::weak_ptr<const rt::Object> owner;
        std::uint64_t generation = 0;
        std::size_t count = 0;
        std::uint64_t key = 0;
        std::uint64_t lastFrame = 0;
    };
    // An object's last scale on screen, to tell one holding still.
    struct ScaleMemo {
        double sx = 0, sy = 0;
        std::uint64_t changed = 0;  // frame of the last change, 0: never
        std::uint64_t seen = 0;
    };
    // What a leaf looks like this frame.
    struct LeafLook {
        std::uint64_t key = 0;  // 0: it draws nothing
        double sx = 0, sy = 0;  // raster scale
        double alpha = 1;       // the colour transform's alpha, applied when composing
        rt::ColorTransform pixels;
    };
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
    void pushTexture(SDL_Texture* t, const Tiles& tiles, const rt::Rect& local, const rt::Matrix& m,
                     double alpha);
    void pushQuad(SDL_Texture* t, SDL_BlendMode blend, const rt::Point (&corners)[4],
                  const float (&uv)[4], SDL_Color color);
    bool onScreen(const rt::Rect& local, const rt::Matrix& m, double pad) const;

    // The key of a leaf's content (0 for an object that draws nothing).
    std::uint64_t contentKey(const rt::DisplayObject& o);
    Look lookOf(const rt::DisplayObject& o, const rt::ColorTransform& pixels, double sx, double sy,
                bool withFilters) const;
    // The leaf's raster for its screen transform and colour; null when empty.
    std::shared_ptr<const Raster> leafRaster(const rt::DisplayObject& o, const LeafLook& look,
                                             bool withFilters);
    LeafLook leafLook(const rt::DisplayObject& o, const rt::Matrix& screen,
                      const rt::ColorTransform& ct, bool withFilters);
    // The raster scale of an object shown by screen (rasterScale, steady
    // when its scale has not changed for a few frames).
    bool rasterScaleOf(const rt::DisplayObject& o, const rt::Matrix& screen, double& sx,
                       double& sy);
    Tex* textureFor(std::uint64_t key, const rt::DisplayObject& o, const rt::ColorTransform& pixels,
                    double sx, double sy);
    Texture createTexture(int width, int height);
    Texture upload(const Raster& r, std::size_t* bytes);
    Tex makeTex(const Raster* r);
    void writeTexels(const std::uint32_t* premul, std::size_t n, std::uint32_t* out) const;

    // What a subtree draws: a hash of every shown leaf's look, place and
    // opacity, relative to the subtree's root.
    std::uint64_t signature(const rt::DisplayObject& o, const rt::Matrix& rel,
                            const rt::Matrix& screen, double alpha, const rt::ColorTransform& ct,
                            bool root);
    // Paints a subtree into a cairo context whose user space is the root's
    // pixels (toPixels maps o's coordinates there; screen maps them to the output).
    void paintTree(void* cairo, const rt::DisplayObject& o, const rt::Matrix& toPixels,
                   const rt::Matrix& screen, double alpha, const rt::ColorTransform& ct, bool root);
    // A masked or filtered object composed whole, for one nested in another group.
    Raster groupRaster(const rt::DisplayObject& o, const rt::Matrix& screen,
                       const rt::ColorTransform& ct);
    static bool needsGroup(const rt::DisplayObject& o);
    Frame frameFor(const rt::DisplayObject& o, const rt::Matrix& screen);
    void sweep();

    SDL_Renderer* sdl_;
    std::shared_ptr<RasterCache> cache_;
    bool premultiplied_ = false;
    bool software_ = false;  // SDL's software renderer
    SDL_BlendMode blend_ = SDL_BLENDMODE_BLEND;
    int outW_ = 0, outH_ = 0;
    std::uint32_t background_ = 0xffffff;
    std::uint64_t frame_ = 0;
    Stats stats_;

    std::vector<Quad> quads_;
    std::unordered_map<std::uint64_t, Tex> textures_;
    std::size_t textureBytes_ = 0;
    std::unordered_map<const rt::DisplayObject*, ShapeMemo> shapes_;
    std::unordered_map<const rt::DisplayObject*, BitmapMemo> bitmaps_;
    std::unordered_map<const rt::DisplayObject*, ScaleMemo> scales_;
    std::unordered_map<const rt::DisplayObject*, Group> groups_;
    std::deque<std::uint64_t> toUpload_;
    std::vector<std::uint32_t> texels_;
};

// Lets input hit a drawing only where it is painted (alpha above a small
// threshold at that point of its raster).
void installDrawingHitTest(rt::Player& player, std::shared_ptr<RasterCache> cache);

}  // namespace render
