// Story 1 page 1: the curtain rope. The stage curtains are closed; the child
// pulls a rope down its track. Every frame the rope hangs in the interaction
// zone the curtains open one step more, and every frame it is out of it
// they close one step, for the page's whole life. The rope reaching the
// final zone opens the show: 2300 ms later the stars come, Fumbo strikes his
// pose, both texts move on and the dove flies its round.
#pragma once

#include <array>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page01_70 : public Page {
  public:
    explicit page01_70(rt::Player& player);

    static constexpr std::array<const char*, 2> kTextSets{"textePage01", "texte2Page01"};

    // Fumbo only sends the dove (which coos itself). The open curtains'
    // hotspot and the rope's come in, in place of the closed curtains', while
    // the rope lies in the final zone; the two curtain hotspots share their
    // sound, each coming back at the end of its own playback.
    static constexpr std::array<HotspotRow, 4> kHotspots{{
        {.name = "ACTfumboPage01", .animates = "oiseauAnim", .variation = hotspot::kNeverHidden},
        {.name = "ACTrideauxPage01", .key = soundFumboV04::rideauxImmobile},
        {.name = "ACTrideaux2Page01",
         .key = soundFumboV04::rideauxImmobile,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTrideauxPage01"},
        {.name = "ACTcordePage01",
         .key = soundFumboV04::corde,
         .variation = hotspot::kHiddenAtSetUp},
    }};
    // The other clips the page drives or tests; the hat's touch area has no
    // handler and only takes the touches that land on the hat.
    static constexpr std::array<const char*, 10> kClips{
        "corde",          "zonePage01",         "zoneInteractionCorde",
        "zoneFinalCorde", "rideauGauchePage01", "rideauDroitePage01",
        "fumboPage01",    "oiseauAnim",         "ACTchapeauPage01",
        "chapeauPage01"};

    // Delay of the reward after the rope first reaches the final zone.
    static constexpr double kRewardDelayMs = 2300;
    // Length of the rope's track below its anchor `zonePage01`.
    static constexpr double kTrackLength = 340;

    // The rope has reached the final zone: the show is open.
    bool rideauOuvert = false;
    // The rope's vertical track: from the anchor's position, 1 wide.
    rt::Rect zone;

    void setUp();

    // --- the rope ---
    void tirCorde(rt::Event& e);
    void dragCorde(rt::Event& e);
    void lacheCorde(rt::Event& e);

    // --- per-frame checks, the reward ---
    void enterFrameCollision(rt::Event& e);
    void enterFrameArrowPage01(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);
};
