// A large drawing cut into layers that several threads can rasterise at
// once: each layer is a whole SVG document painting a run of the drawing's
// elements, in order, with everything they may refer to (gradients, clips)
// kept in every layer. Painted over one another in order, the layers give
// the drawing (up to the rounding of the blends).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace render {

// Up to `parts` documents, each with a run of the painted elements of the
// drawing's body (the children of its root, or of the one group that
// wraps them all), runs of about equal size. Empty when the drawing cannot
// be cut without changing what it draws: fewer than two painted elements,
// a wrapper whose effect applies to its whole content (opacity, filter,
// mask, clip, blend, style), elements that refer to painted elements by
// id (use), or markup this reader does not follow.
std::vector<std::string> svgLayers(std::string_view svg, int parts);

}  // namespace render
