// The device build draws no picture from its source: every drawing and
// text comes from the picture pack (render/pictures.h).
#include "render/source_art.h"

namespace render {

bool haveSources() {
    return false;
}

Raster drawFromSource(const Look&, JobGroup*, const PixelSource&) {
    return {};
}

}  // namespace render
