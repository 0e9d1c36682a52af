// Story 3 page 2: the slide. The rabbit, the squirrel and Fumbo wait at the
// top; each tilt of the tablet to the left sends the next one down, and the
// tablet must come back (nearly) level before the next tilt counts. Fumbo
// comes down last, so fast that he bowls his two friends over; the reward
// follows.
//
// The only page that reads the accelerometer, and the only one that reads a
// flag of the shell: while RefsX::shakeIt04 is true the game ignores the
// sensor, and the next frame stops listening to it (the story's paging sets
// it when this page is left).
#pragma once

#include <array>
#include <memory>
#include <string>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page02_452 : public Page {
  public:
    explicit page02_452(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage02"};

    // Each friend at the top of the slide, then at its foot, and after
    // Fumbo's slide the grumpy heap.
    static constexpr std::array<HotspotRow, 9> kHotspots{{
        {.name = "ACTfumboPage02", .key = soundFumboV04::fumboNormal},
        {.name = "ACTfumbo02Page02",
         .key = soundFumboV04::fumboMecontent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumboPage02"},
        {.name = "ACTlapinPage02", .key = soundFumboV04::lapinNormal},
        {.name = "ACTlapin02Page02",
         .key = soundFumboV04::lapinContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTlapinPage02"},
        {.name = "ACTlapin3Page02",
         .key = soundFumboV04::lapinMecontent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTlapin02Page02"},
        {.name = "ACTecureuilPage02", .key = soundFumboV04::ecureuilNormal},
        {.name = "ACTecureuil02Page02",
         .key = soundFumboV04::ecureuilContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTecureuilPage02"},
        {.name = "ACTecureuil3Page02",
         .key = soundFumboV04::ecureuilMecontent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTecureuil02Page02"},
        {.name = "ACTjeuxPage02", .key = soundFumboV04::jeux},
    }};

    static constexpr std::array<const char*, 7> kClips{
        "lapinPage02",   "ecureuilPage02", "fumboPage02",    "bullePage02",
        "bulle02Page02", "toboggan",       "fondHistoire013"};

    // x at or below this counts as tilted (in g, along the device's x axis).
    static constexpr double kTilted = -0.3;
    static constexpr double kRewardDelayMs = 1000;
    // From Fumbo's slide to his friends being knocked off their feet.
    static constexpr double kFumboStrikeMs = 1000;

    // One sensor per stage of the game; only one stage listens at a time.
    std::shared_ptr<rt::Accelerometer> accLapin;
    std::shared_ptr<rt::Accelerometer> accEcureuil;
    std::shared_ptr<rt::Accelerometer> accFumbo;
    std::shared_ptr<rt::Timer> timerFumboStrike;
    bool lapinDescend = false;
    bool ecureuilDescend = false;
    bool fumboDescend = false;

    void setUp();

    // --- the three stages ---
    void onAccUpdatePage02(rt::Event& e);
    void onAccUpdateEcureuilPage02(rt::Event& e);
    void onAccUpdateFumboPage02(rt::Event& e);
    void timerFumboStrikeComplete(rt::Event& e);
    void accStop(rt::Event& e);
    void stopAcc();

    // --- the reward ---
    void enterFrameStarWin(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

  private:
    // A reading as the trace writes it.
    static std::string numberText(double v);
    void detachAccHandlers();
    // Opens a stage: its handler listens to a sensor subscribed now, which
    // hears the readings that follow and not the one being delivered (that
    // reading belongs to the stage that opened this one).
    void listenFrom(std::shared_ptr<rt::Accelerometer>& sensor,
                    void (page02_452::*handler)(rt::Event&));
};
