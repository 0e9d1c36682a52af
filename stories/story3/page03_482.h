// Story 3 page 3: the seesaw. The rabbit and the squirrel sit on one end,
// Fumbo on the other. The child presses the two ends in turn, starting with
// the rabbit and squirrel's end; each press tips the seesaw with a creak.
// The sixth press, on Fumbo's end, makes the seesaw spring back and throw
// Fumbo high in the air; he comes down onto his friends, and the reward
// follows.
#pragma once

#include <array>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page03_482 : public Page {
  public:
    explicit page03_482(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage03"};

    // The friends laugh when their end is down and Fumbo's up (and Fumbo
    // when his is down); from the reward on, the three grumble in their
    // heap.
    static constexpr std::array<HotspotRow, 7> kHotspots{{
        {.name = "ACTjeuxPage03", .key = soundFumboV04::jeux},
        {.name = "ACTfumboPage03", .key = soundFumboV04::fumboRire},
        {.name = "ACTlapinPage03",
         .key = soundFumboV04::lapinRire,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTlapin2Page03",
         .key = soundFumboV04::lapinMecontent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTlapinPage03"},
        {.name = "ACTecureuilPage03",
         .key = soundFumboV04::ecureuilRire,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTecureuil2Page03",
         .key = soundFumboV04::ecureuilMecontent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTecureuilPage03"},
        {.name = "ACTfumboLapinPage03",
         .key = soundFumboV04::fumboMecontent,
         .variation = hotspot::kHiddenAtSetUp},
    }};

    static constexpr std::array<const char*, 7> kClips{
        "bascule", "bascule.basculeAnim", "basculeLapinEcureuil", "basculeFumbo", "bullePage03",
        "plot",    "fondHistoire013"};

    static constexpr double kRewardDelayMs = 800;
    // The press that throws Fumbo.
    static constexpr int kLastPress = 6;

    // Presses made, 0 to 6.
    int i = 0;

    void setUp();

    // --- the two ends of the seesaw ---
    void onTouchTapbasculeLapinEcureuil(rt::Event& e);
    void onTouchTapbasculeFumbo(rt::Event& e);

    // --- the reward ---
    void timerStarWinComplete(rt::Event& e);

  private:
    // The friends' hotspots follow the end that has just gone down.
    void showFriendsHotspots(bool friends);
    // The seesaw plays the tip of press i (bascule_484::kTipFrames); presses
    // 1, 3 and 5 are on the friends' end, 2, 4 and 6 on Fumbo's.
    void tip() const;
};
