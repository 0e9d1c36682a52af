// The quit dialog's content (class of the clip `quit` in the separately
// packaged asset "quit-50fps"): the question in the device's language and
// the feedback of its no button.
#pragma once

#include <string>

#include "runtime/player.h"

class quit_1 : public rt::MovieClip {
  public:
    explicit quit_1(rt::Player& player);
    static rt::ClassNeeds needs();

    void setUp();
    void onTouchTapACTnon(rt::Event& e);

    std::string langueCourante;
};
