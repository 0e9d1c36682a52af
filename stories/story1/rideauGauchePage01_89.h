// The left stage curtain of story 1 page 1. The page steps it one frame at a
// time (frame 1 closed, later frames more open); whenever it arrives on
// frame 2, opening or closing, the curtain swish sounds.
#pragma once

#include "runtime/player.h"

class rideauGauchePage01_89 : public rt::MovieClip {
  public:
    explicit rideauGauchePage01_89(rt::Player& player);
    static rt::ClassNeeds needs();

    void frame1();
    void frame2();
};
