// The magician's dove of story 1 page 1. It rests on frame 1; played from
// frame 2 it coos, flies its round to the last frame and comes back to rest.
#pragma once

#include "runtime/player.h"

class oiseauAnim_74 : public rt::MovieClip {
  public:
    explicit oiseauAnim_74(rt::Player& player);
    static rt::ClassNeeds needs();

    void frame1();
    void frame2();
};
