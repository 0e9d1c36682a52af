// Story 4 page 1: pulling the sun. The child pulls the sun down its line
// behind the hills; while the sun is held the moon rises on the other side
// and the day sky and the day hills fade over the night. Once the sun has
// gone low enough night has fallen: half a second later the reward runs,
// the sun and the rising moon give way to the still night moon, the fox and
// Fumbo look up in surprise and the night hotspots replace the day ones.
#pragma once

#include <array>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page01_560 : public Page {
  public:
    explicit page01_560(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage01"};

    // The night hotspots come in, in place of the day ones, at the reward;
    // the night moon's has no day counterpart.
    static constexpr std::array<HotspotRow, 5> kHotspots{{
        {.name = "ACTfumboPage01", .key = soundFumboV04::fumboNormal},
        {.name = "ACTrenardPage01", .key = soundFumboV04::renardNormal},
        {.name = "ACTfumbo02Page01",
         .key = soundFumboV04::fumboEtonne,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumboPage01"},
        {.name = "ACTrenard02Page01",
         .key = soundFumboV04::renardEtonne,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTrenardPage01"},
        {.name = "ACTlunePage01",
         .key = soundFumboV04::etoileFilante,
         .variation = hotspot::kHiddenAtSetUp},
    }};
    // The other clips the page drives.
    static constexpr std::array<const char*, 7> kClips{
        "soleil", "lune", "lune02", "ciel", "horizon", "renardPage01", "fumboPage01"};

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
};
