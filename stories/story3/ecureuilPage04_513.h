// The squirrel on her swing; her big loop is three frames longer (story 3 page 4).
#pragma once

#include "stories/story3/swing_clip.h"

class ecureuilPage04_513 : public SwingClip {
  public:
    static constexpr Frames kFrames{"ecureuilBalance", 60, 101};
    explicit ecureuilPage04_513(rt::Player& player) : SwingClip(player, kFrames) {}
    static rt::ClassNeeds needs() { return needsOf(kFrames); }
};
