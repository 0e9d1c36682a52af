// The bonus section: six path games, one per frame, a shared text variant
// set and a home icon back to the menu.
#pragma once

#include <string>

#include "runtime/player.h"

class bonusClip_850 : public rt::MovieClip {
  public:
    explicit bonusClip_850(rt::Player& player);
    static rt::ClassNeeds needs();

    void frame1();
    void stopHere() { stop(); }
    void onTouchTapiconeHome(rt::Event& e);

    std::string langueCourante;
};
