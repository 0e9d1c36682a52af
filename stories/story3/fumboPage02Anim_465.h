// Fumbo's fast slide (frame 2 of fumboPage02 on story 3 page 2): Fumbo
// (fumboPage02Descend) zooms down and lands in a heap with his two friends;
// it plays once with his own slide sound.
#pragma once

#include "runtime/artwork.h"
#include "runtime/movie_clip.h"

class fumboPage02Anim_465 : public rt::MovieClip {
  public:
    explicit fumboPage02Anim_465(rt::Player& player);
    static rt::ClassNeeds needs();

    // The slide has run its course: the clip rests here.
    static constexpr int kLastFrame = 31;

    void frame1();
    void frame31();
};
