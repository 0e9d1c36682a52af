// Drawings and texts drawn from their sources (SVG files, the text tables),
// and how texts lie in their boxes. The full build draws them; the device
// build has no drawing libraries and takes them from a picture pack
// (render/pictures.h).
#pragma once

#include <string>
#include <vector>

#include "render/raster.h"

namespace render {

// Whether this build can draw pictures from their sources.
bool haveSources();
// Draws a drawing or text look unturned at its scale (colour, filters and
// opacity are the caller's); an empty raster where it cannot. A large
// drawing is cut into layers drawn on the group's threads. Its pixels in
// memory from memory when it has some.
Raster drawFromSource(const Look& look, JobGroup* jobs = nullptr, const PixelSource& memory = {});

// The pango font family list used for a text: its face, then the CJK face
// matching the language, then any face at all.
std::string fontFamilies(const rt::TextFormat& format, const std::string& language);
// Glyphs of a text that no installed face can draw (each shown as a box).
int unknownGlyphs(const std::string& text, const rt::TextFormat& format,
                  const std::string& language, double width);

// How a text lies in its box when drawn: each line as laid out, with what
// of its ink falls outside the box (0 when the line shows whole), and the
// glyphs no face can draw.
struct TextFit {
    struct Line {
        std::string text;
        double bottom = 0;    // ink's lowest point, in box coordinates
        double overflow = 0;  // px of ink beyond the box's edges (most of the four sides)
    };
    std::vector<Line> lines;
    int unknownGlyphs = 0;
    bool fits() const;
};
TextFit fitText(const std::string& text, const rt::TextFormat& format, const std::string& language,
                double width, double height);

}  // namespace render
