// The squirrel's slide down the chute (frame 2 of ecureuilPage02 on story 3
// page 2): it plays once with the slide sound and rests at the foot of the slide.
#pragma once

#include "runtime/artwork.h"
#include "runtime/movie_clip.h"

class ecureuilPage02Anim_471 : public rt::MovieClip {
  public:
    explicit ecureuilPage02Anim_471(rt::Player& player);
    static rt::ClassNeeds needs();

    // The slide has run its course: the clip rests here.
    static constexpr int kLastFrame = 61;

    void frame1();
    void frame61();
};
