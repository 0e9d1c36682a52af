// Story 4 page 1: pulling the sun. The child pulls the sun down its line
// behind the hills; while the sun is held the moon rises on the other side
// and the day sky and the day hills fade over the night. Once the sun has
// gone low enough night has fallen: half a second later the reward runs,
// the sun and the rising moon give way to the still night moon, the fox and
// Fumbo look up in surprise and the night hotspots replace the day ones.
#pragma once

#include "pages/page.h"

class page01_560 : public Page {
  public:
    explicit page01_560(rt::Player& player);
    static rt::ClassNeeds needs();

    // The sun's track: x from 960 to 961, y from 260 to 850.
    static constexpr rt::Rect kZone02{960, 260, 1, 590};
    // The sun as low as this (or lower) brings the night.
    static constexpr double kNightY = 700;
    // The moon stands this far below the sun's mirror image: moon y = 980 - sun y.
    static constexpr double kMoonMirror = 980;
    // The moon's height at which the day sky would be fully faded: opacity
    // is 1 - (800 - moon y) / 800.
    static constexpr double kSkyHeight = 800;
    static constexpr double kRewardDelayMs = 500;

    // Night has fallen: set once the sun was pulled low enough, never cleared.
    bool nuitTomber = false;
    // The bounds of the sun's drag.
    rt::Rect zone02{};

    void setUp();

    // --- the sun ---
    void tirsoleil(rt::Event& e);
    void dragsoleil(rt::Event& e);
    void lachesoleil(rt::Event& e);
    void enterFrameRideau02(rt::Event& e);

    // --- the reward ---
    void enterFrameArrowPage01(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

    // --- hotspots ---
    void onTouchTapACTfumboPage01(rt::Event& e);
    void ecoutestopfumboNormal(rt::Event& e);
    void onTouchTapACTrenardPage01(rt::Event& e);
    void ecoutestoprenardNormal(rt::Event& e);
    void onTouchTapACTfumbo02Page01(rt::Event& e);
    void ecoutestopfumboEtonne(rt::Event& e);
    void onTouchTapACTrenard02Page01(rt::Event& e);
    void ecoutestoprenardEtonne(rt::Event& e);
    void onTouchTapACTlunePage01(rt::Event& e);
    void ecoutestopetoileFilante(rt::Event& e);

  private:
};
