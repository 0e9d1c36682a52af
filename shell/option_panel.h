// The options panel: waits above the visible area and shows a text in the
// device's language; the main timeline moves it in and out.
#pragma once

#include <string>

#include "runtime/player.h"

class optionClip_58 : public rt::MovieClip {
  public:
    explicit optionClip_58(rt::Player& player);
    static rt::ClassNeeds needs();
    void setUp();

    std::string langueCourante;

    static constexpr double kClosedY = -657;
    static constexpr double kOpenY = 266;
};
