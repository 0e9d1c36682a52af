/*
 * Draws frames of a stage into an in-memory SDL surface through a Renderer, then reads single
 * pixels or saves a PNG from that same surface; without a surface there is no renderer, and
 * drawing, reading and saving return false or 0.
 */
#include "render/snapshot.h"

#include "render/png.h"

#include <system_error>

namespace render {

Snapshot::Snapshot(int width, int height, std::shared_ptr<RasterCache> cache)
    : width_(width), height_(height) {
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface_) return;
    renderer_ = std::make_unique<Renderer>(surface_.get(), std::move(cache));
}

Snapshot::~Snapshot() {
    renderer_.reset();  // before the surface it draws into
}

bool Snapshot::draw(rt::Stage& stage) {
    if (!renderer_) return false;
    renderer_->flatten(stage, width_, height_);
    return renderer_->compose();
}

std::uint32_t Snapshot::pixel(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    // The pitch counts bytes, so the row is found on a byte pointer before the cast to 32-bit
    // pixels.
    const auto* row = static_cast<const unsigned char*>(surface_->pixels) + y * surface_->pitch;
    // The mask drops alpha: 0xff102030 gives 0x102030.
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xffffffu;
}

bool Snapshot::writePng(const std::filesystem::path& file) const {
    if (!surface_) return false;
    std::error_code ec;
    // With ec a failure here does not throw; the result rests on the write below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // ARGB8888 rows of pitch bytes; alpha is not used.
    return render::writePng(file, static_cast<const std::uint32_t*>(surface_->pixels), width_,
                            height_, surface_->pitch / 4);
}

}  // namespace render
