// Story 1 page 4: the pig's foot. A pink foot sticks out of the magic box.
// Touching it once sets the box rocking until the pig jumps out laughing;
// 1333 ms after that touch the stars come, the rabbit and Fumbo change
// their looks and their voices, the text moves on and the pig can be
// touched. The foot answers one touch per visit.
#pragma once

#include <array>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page04_164 : public Page {
  public:
    explicit page04_164(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage04"};

    // The foot is the game's trigger: a touch area that starts the box and
    // the pig's laugh and is gone for good. The reward swaps the box, the
    // surprised rabbit and the calm Fumbo for the pig, the sad rabbit and
    // the cross Fumbo.
    static constexpr std::array<HotspotRow, 10> kHotspots{{
        {.name = "ACTpiedCochonPage04",
         .animates = "boiteCochon",
         .key = soundFumboV04::cochonRire,
         .variation = hotspot::kOnce},
        {.name = "ACTchapeauPage04", .key = soundFumboV04::chapeau},
        {.name = "ACTfumboPage04", .key = soundFumboV04::fumboNormal},
        {.name = "ACTfumbo02Page04",
         .key = soundFumboV04::fumboMecontent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumboPage04"},
        {.name = "ACTlapinPage04", .key = soundFumboV04::lapinEtonne},
        {.name = "ACTlapin02Page04",
         .key = soundFumboV04::lapinTriste,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTlapinPage04"},
        {.name = "ACTcochonPage04",
         .key = soundFumboV04::cochonEtonne,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTboitePage04", .key = soundFumboV04::boite},
        {.name = "ACTcordePage04", .key = soundFumboV04::corde},
        {.name = "ACTrideauxPage04", .key = soundFumboV04::rideauxImmobile},
    }};
    // The other clips the page drives.
    static constexpr std::array<const char*, 3> kClips{"fumboPage04", "lapinPage04", "boiteCochon"};

    // From the touch on the foot to the stars: the box's rocking and the
    // pig's jump, in ms.
    static constexpr double kRewardDelayMs = 1333;

    void setUp();

    // --- the reward ---
    void timerStarWinComplete(rt::Event& e);

  protected:
    // The foot, after the kit's usual steps (hidden for good, the box from
    // frame 2, the pig's laugh): the reward timer starts.
    void hotspotTouched(const HotspotRow& row) override;
};
