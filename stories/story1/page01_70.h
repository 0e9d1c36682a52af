// Story 1 page 1: the curtain rope. The stage curtains are closed; the child
// pulls a rope down its track. Every frame the rope hangs in the interaction
// zone the curtains open one step more, and every frame it is out of it
// they close one step, for the page's whole life. The rope reaching the
// final zone opens the show: 2300 ms later the stars come, Fumbo strikes his
// pose, both texts move on and the dove flies its round.
#pragma once

#include "pages/page.h"

class page01_70 : public Page {
  public:
    explicit page01_70(rt::Player& player);
    static rt::ClassNeeds needs();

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

    // --- hotspots ---
    void onTouchTapACTfumboPage01(rt::Event& e);
    void onTouchTapACTrideauxPage01(rt::Event& e);
    void ecoutestoprideauxImmobile(rt::Event& e);
    void onTouchTapACTrideaux2Page01(rt::Event& e);
    void ecoutestoprideauxImmobile2(rt::Event& e);
    void onTouchTapACTcordePage01(rt::Event& e);
    void ecoutestopcorde2(rt::Event& e);

  private:
    void onTouchBegin(const char* name, void (page01_70::*handler)(rt::Event&));
};
