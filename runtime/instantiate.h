// Making display objects of the artwork: a clip of a symbol bound to its
// class, the object of one placement in its artwork state, and a
// placement's state at a frame applied to its object.
#pragma once

#include <memory>
#include <string>

#include "runtime/display.h"
#include "runtime/symbol.h"

namespace rt {

class MovieClip;
class Player;

// Makes a clip of a symbol, bound to its class (or a plain clip). It has not
// arrived on frame 1 yet: the caller puts it in its place on the display and
// then calls enterFirstFrame(), so that its set-up sees its parent.
std::shared_ptr<MovieClip> instantiate(Player& player, const std::shared_ptr<const Library>& lib,
                                       const std::string& symbol);
// Makes the display object of one placement, in its artwork state at the
// start of its span (a clip, as above, not yet on frame 1).
DisplayPtr instantiate(Player& player, const std::shared_ptr<const Library>& lib,
                       const Placement& placement);
// Applies a placement's keyframes and motion at frame to obj.
void applyPlacementState(DisplayObject& obj, const Placement& placement, int frame);

}  // namespace rt
