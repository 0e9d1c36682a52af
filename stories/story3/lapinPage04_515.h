// The rabbit on his swing (story 3 page 4).
#pragma once

#include "stories/story3/swing_clip.h"

class lapinPage04_515 : public SwingClip {
  public:
    static constexpr Frames kFrames{"lapinBalance", 60, 98};
    explicit lapinPage04_515(rt::Player& player) : SwingClip(player, kFrames) {}
    static rt::ClassNeeds needs() { return needsOf(kFrames); }
};
