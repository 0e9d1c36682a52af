// Story 3 page 5, the last of the story: the roundabout. The three friends
// ride a playground roundabout. The child starts it, makes it turn faster,
// faster still, and stops it; only the control for the next step of the
// ride is shown. Each stop ends the story with the chapter-end sound and the
// reward 800 ms later, after which a new ride can start at once.
#pragma once

#include <array>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page05_536 : public Page {
  public:
    explicit page05_536(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage05"};

    // The friends' sad voices: the artwork holds them, but nothing on the
    // page ever shows them.
    static constexpr std::array<HotspotRow, 3> kHotspots{{
        {.name = "ACTfumboPage05",
         .key = soundFumboV04::fumboTriste,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTecureuilPage05",
         .key = soundFumboV04::ecureuilTriste,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTlapinPage05",
         .key = soundFumboV04::lapinTriste,
         .variation = hotspot::kHiddenAtSetUp},
    }};

    // One step of the ride (onTouchTap + the control's name): the frame the
    // roundabout plays from (or stops on, for the stop), the control shown
    // next, its sound, and what else it changes.
    struct Control {
        const char* name;
        int groupeFrame;
        const char* next;
        sound::Key key;
        int textFrame;      // 0: the text stays
        bool bubblesShown;  // the two bubbles hidden (start) or shown (stop)
        bool bubblesChange;
        bool stops;  // the roundabout stops and the reward timer starts
    };
    static constexpr std::array<Control, 4> kControls{{
        {"ACTtourniquer", 2, "ACTtourniquerRapide", soundFumboV04::tourniquet01, 2, false, true,
         false},
        {"ACTtourniquerRapide", 50, "ACTtourniquerHyper", soundFumboV04::tourniquet02, 0, false,
         false, false},
        {"ACTtourniquerHyper", 74, "ACTtourniquerStop", soundFumboV04::tourniquet03, 3, false,
         false, false},
        {"ACTtourniquerStop", 82, nullptr, soundFumboV04::tourniquetStop, 4, true, true, true},
    }};

    static constexpr std::array<const char*, 4> kClips{"groupePage05", "bullePage05",
                                                       "bulle02Page05", "fondHistoire013"};

    static constexpr double kRewardDelayMs = 800;

    void setUp();

    // Every control's touch-begin: the row of the control touched.
    void onTouchTapControl(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

    static void gameClips(std::vector<std::string>& clips);
};
