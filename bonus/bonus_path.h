// A path clip of a bonus path game: the character's run along one path.
// It waits on frame 1 and its run is frames 2 to E. At frame E a wrong run
// gives the character back to its game at the start position and plays on
// to wrap to frame 1, where it waits again; the right run stops there, at
// the target, and the target shows the character arrived.
#pragma once

#include "runtime/player.h"

class BonusPath : public rt::MovieClip {
  public:
    BonusPath(rt::Player& player, int frameE, bool right);
    static rt::ClassNeeds needsOf(int frameE) { return {{}, {}, frameE}; }

    int frameE() const { return frameE_; }
    bool right() const { return right_; }

    void frame1();
    void enterFrameE();

  private:
    int frameE_;
    bool right_;
};
