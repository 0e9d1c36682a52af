// The friends on the seesaw of story 3 page 3: three movements started by
// the seesaw (a hop from frame 2, a higher hop from frame 8, and from frame
// 14 the throw, Fumbo flying over onto the rabbit), each ending on a stop.
#pragma once

#include "runtime/artwork.h"
#include "runtime/movie_clip.h"

class basculeAnim_485 : public rt::MovieClip {
  public:
    explicit basculeAnim_485(rt::Player& player);
    static rt::ClassNeeds needs();

    static constexpr int kLastFrame = 37;

    void frame1();
    void frame7();
    void frame13();
    void frame37();
};
