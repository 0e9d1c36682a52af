// Fumbo on his swing; he takes his big-swing pose a frame later (story 3 page 4).
#pragma once

#include "stories/story3/swing_clip.h"

class fumboPage04_511 : public SwingClip {
  public:
    static constexpr Frames kFrames{"fumboBalance", 61, 98};
    explicit fumboPage04_511(rt::Player& player) : SwingClip(player, kFrames) {}
    static rt::ClassNeeds needs() { return needsOf(kFrames); }
};
