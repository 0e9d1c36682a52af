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
// drawing's body, runs of about equal size. Groups are looked into where
// they add nothing but what their elements inherit (presentation
// attributes, a transform, a clip path in the drawing's units): a layer
// opens again, around its elements, the groups they stand in; a group
// whose effect applies to its content as a whole (opacity, filter, mask,
// blend, style, a clip path measured on the clipped element's box) is
// one element. Empty when the drawing cannot be cut without changing what
// it draws: fewer than two painted elements, elements that refer to
// painted elements by id (use), or markup this reader does not follow.
std::vector<std::string> svgLayers(std::string_view svg, int parts);

}  // namespace render
