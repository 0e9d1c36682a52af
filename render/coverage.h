// Which pixels of the output are hidden under opaque pixels, so that a
// look lying wholly beneath them need not be drawn before the frame that
// first shows a page (a night sky under the day's, hills under hills).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "render/raster.h"

namespace render {

class Coverage {
  public:
    // Nothing covered; only pixels within area (of the output) are followed.
    void reset(const SDL_Rect& area);
    // Covers the pixels where raster r, copied one texel to a pixel with
    // its top-left pixel at (x, y), is fully opaque.
    void addOpaque(const Raster& r, int x, int y);
    // Every pixel of box within the area is covered.
    bool covers(const SDL_Rect& box) const;
    // Every pixel of box within the area is covered, or lies in one of the
    // rectangles (where pictures not drawn yet may cover it).
    bool coversWith(const SDL_Rect& box, const std::vector<SDL_Rect>& maybe) const;

  private:
    SDL_Rect area_{};
    std::vector<std::uint8_t> covered_;  // 1 per covered pixel of the area, row after row
};

// The cores this process may run on (its affinity, not the machine's
// count), at least 1: threads beyond them only take turns.
unsigned usableCores();

}  // namespace render
