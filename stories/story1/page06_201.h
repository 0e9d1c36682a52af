// Story 1 page 6: the pig and the dove, the last page of the magic show.
// Every touch on the pig makes it hop and laugh and sends the dove up for a
// round. The first touch shows the next-page arrow on the next frame, and
// 1000 ms later the end of the story plays: the stars and the chapter's
// closing sound. From here the next button leads back to the menu.
#pragma once

#include <array>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page06_201 : public Page {
  public:
    explicit page06_201(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage06"};
    static constexpr std::array<HotspotRow, 2> kHotspots{{
        {.name = "ACTrideauxPage06", .key = soundFumboV04::rideauxImmobile},
        {.name = "ACTcordePage06", .key = soundFumboV04::corde},
    }};
    // The pig (touched directly, it is not a hotspot) and the dove.
    static constexpr std::array<const char*, 2> kClips{"cochonPage06", "oiseauAnimPage06"};

    // From the arrow to the end of the story, in ms.
    static constexpr double kRewardDelayMs = 1000;

    // The pig has been touched.
    bool cochonTouch = false;

    void setUp();

    void onTouchTapcochonPage06(rt::Event& e);
    void enterFrameArrowPage06(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);
};
