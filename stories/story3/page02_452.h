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

#include <memory>
#include <string>

#include "pages/page.h"

class page02_452 : public Page {
  public:
    explicit page02_452(rt::Player& player);
    static rt::ClassNeeds needs();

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

    // --- hotspots ---
    void onTouchTapACTfumboPage02(rt::Event& e);
    void ecoutestopfumboNormal(rt::Event& e);
    void onTouchTapACTfumbo02Page02(rt::Event& e);
    void ecoutestopfumboMecontent(rt::Event& e);
    void onTouchTapACTlapinPage02(rt::Event& e);
    void ecoutestoplapinNormal(rt::Event& e);
    void onTouchTapACTlapin02Page02(rt::Event& e);
    void ecoutestoplapinContent(rt::Event& e);
    void onTouchTapACTlapin3Page02(rt::Event& e);
    void ecoutestoplapinMecontent(rt::Event& e);
    void onTouchTapACTecureuilPage02(rt::Event& e);
    void ecoutestopecureuilNormal(rt::Event& e);
    void onTouchTapACTecureuil02Page02(rt::Event& e);
    void ecoutestopecureuilContent(rt::Event& e);
    void onTouchTapACTecureuil3Page02(rt::Event& e);
    void ecoutestopecureuilMecontent(rt::Event& e);
    void onTouchTapACTjeuxPage02(rt::Event& e);
    void ecoutestopjeux(rt::Event& e);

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
