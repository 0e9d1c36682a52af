// Drawing the stage offscreen into a surface with the software compositor,
// for screenshots, tests and benchmarks: no display is needed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>

#include "render/renderer.h"

namespace render {

class Snapshot {
  public:
    // An offscreen output of width x height pixels.
    Snapshot(int width, int height, std::shared_ptr<RasterCache> cache);
    ~Snapshot();
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    // False when SDL could not make the surface.
    bool ok() const { return renderer_ != nullptr; }
    // Draws one frame of the stage, stretched to the output; false when the
    // output showed it already.
    bool draw(rt::Stage& stage);
    // The output as 0xRRGGBB.
    std::uint32_t pixel(int x, int y) const;
    bool writePng(const std::filesystem::path& file) const;

    int width() const { return width_; }
    int height() const { return height_; }
    Renderer& renderer() { return *renderer_; }

  private:
    struct SurfaceDeleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    int width_, height_;
    std::unique_ptr<SDL_Surface, SurfaceDeleter> surface_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace render
