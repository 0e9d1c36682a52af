#include "stories/story3/page02_452.h"

#include <charconv>

#include "pages/refs_x.h"
#include "sound/soundFumboV04.h"

std::string page02_452::numberText(double v) {
    // The shortest text that reads back as the same number: -0.3, 0, 1.25.
    if (v == 0) v = 0;  // no "-0"
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

page02_452::page02_452(rt::Player& player) : Page(player) {
    addFrameScript(1, &page02_452::setUp);
}

void page02_452::setUp() {
    // The touch input mode stays as the shell set it at start-up.
    setUpPage(kTextSets, false);

    accLapin = std::make_shared<rt::Accelerometer>(player());
    accEcureuil = std::make_shared<rt::Accelerometer>(player());
    accFumbo = std::make_shared<rt::Accelerometer>(player());
    makeRewardTimer(kRewardDelayMs);
    timerFumboStrike = std::make_shared<rt::Timer>(player(), kFumboStrikeMs, 1);
    lapinDescend = false;
    ecureuilDescend = false;
    fumboDescend = false;

    setShown("bulle02Page02", false);
    useHotspots(kHotspots);

    if (rt::Accelerometer::isSupported(player())) trace("OK");

    accLapin->addEventListener(rt::EventType::AccelerometerUpdate, this,
                               &page02_452::onAccUpdatePage02);

    addEventListener(rt::EventType::EnterFrame, this, &page02_452::enterFrameStarWin);
    addEventListener(rt::EventType::EnterFrame, this, &page02_452::accStop);

    attachHotspots();
}

void page02_452::listenFrom(std::shared_ptr<rt::Accelerometer>& sensor,
                            void (page02_452::*handler)(rt::Event&)) {
    sensor = std::make_shared<rt::Accelerometer>(player());
    sensor->addEventListener(rt::EventType::AccelerometerUpdate, this, handler);
}

// --- the three stages ---

// The rabbit: a tilt sends him down (each tilted reading repeats it, which
// changes nothing more); once he is down, a reading at or above the
// threshold opens the squirrel's stage.
void page02_452::onAccUpdatePage02(rt::Event& e) {
    const double x = e.accelerationX;
    if (x <= kTilted && !RefsX::shakeIt04) {
        if (auto c = clip("lapinPage02")) c->gotoAndStop(2);
        lapinDescend = true;
        swapHotspot("ACTlapinPage02", "ACTlapin02Page02");
        texts("textePage02").gotoAndStop(2);
    }
    if (lapinDescend && x >= kTilted) {
        listenFrom(accEcureuil, &page02_452::onAccUpdateEcureuilPage02);
        accLapin->removeEventListener(rt::EventType::AccelerometerUpdate, this,
                                      &page02_452::onAccUpdatePage02);
    }
}

// The squirrel: every reading of this stage is traced; Fumbo's stage opens
// only on a reading strictly above the threshold.
void page02_452::onAccUpdateEcureuilPage02(rt::Event& e) {
    const double x = e.accelerationX;
    trace("X axis = " + numberText(x));
    trace("Y axis = " + numberText(e.accelerationY));
    trace("Z axis = " + numberText(e.accelerationZ));
    if (x <= kTilted && !RefsX::shakeIt04) {
        if (auto c = clip("ecureuilPage02")) c->gotoAndStop(2);
        ecureuilDescend = true;
        swapHotspot("ACTecureuilPage02", "ACTecureuil02Page02");
        texts("textePage02").gotoAndStop(3);
    }
    if (ecureuilDescend && x > kTilted) {
        listenFrom(accFumbo, &page02_452::onAccUpdateFumboPage02);
        accEcureuil->removeEventListener(rt::EventType::AccelerometerUpdate, this,
                                         &page02_452::onAccUpdateEcureuilPage02);
    }
}

// Fumbo: one tilt and the game is over.
void page02_452::onAccUpdateFumboPage02(rt::Event& e) {
    if (!(e.accelerationX <= kTilted && !RefsX::shakeIt04)) return;
    if (auto c = clip("fumboPage02")) c->gotoAndStop(2);
    fumboDescend = true;
    timerFumboStrike->addEventListener(rt::EventType::TimerComplete, this,
                                       &page02_452::timerFumboStrikeComplete);
    timerFumboStrike->start();
    // The next accStop stops the sensor.
    RefsX::shakeIt04 = true;
    swapHotspot("ACTfumboPage02", "ACTfumbo02Page02");
    swapHotspot("ACTecureuil02Page02", "ACTecureuil3Page02");
    swapHotspot("ACTlapin02Page02", "ACTlapin3Page02");
    accFumbo->removeEventListener(rt::EventType::AccelerometerUpdate, this,
                                  &page02_452::onAccUpdateFumboPage02);
}

// Fumbo has reached the bottom: his two friends are knocked off the slide.
void page02_452::timerFumboStrikeComplete(rt::Event&) {
    setShown("lapinPage02", false);
    setShown("ecureuilPage02", false);
}

// Stops the sensor once the game is over or the page has been left.
void page02_452::accStop(rt::Event&) {
    if (RefsX::shakeIt04) stopAcc();
}

void page02_452::stopAcc() {
    detachAccHandlers();
    removeEventListener(rt::EventType::EnterFrame, this, &page02_452::accStop);
}

void page02_452::detachAccHandlers() {
    accLapin->removeEventListener(rt::EventType::AccelerometerUpdate, this,
                                  &page02_452::onAccUpdatePage02);
    accEcureuil->removeEventListener(rt::EventType::AccelerometerUpdate, this,
                                     &page02_452::onAccUpdateEcureuilPage02);
    accFumbo->removeEventListener(rt::EventType::AccelerometerUpdate, this,
                                  &page02_452::onAccUpdateFumboPage02);
}

// --- the reward ---

void page02_452::enterFrameStarWin(rt::Event&) {
    if (!(fumboDescend && ecureuilDescend && lapinDescend)) return;
    startRewardTimer(&page02_452::timerStarWinComplete);
    removeEventListener(rt::EventType::EnterFrame, this, &page02_452::enterFrameStarWin);
    detachAccHandlers();
}

void page02_452::timerStarWinComplete(rt::Event&) {
    timerStarWin->removeEventListener(rt::EventType::TimerComplete, this,
                                      &page02_452::timerStarWinComplete);
    // Stars, the star sound and the arrow, without a trace; the arrow comes
    // after the sensor is stopped and the bubbles are swapped, which the
    // child cannot tell apart from doing them first.
    rewardCore({.traceIt = false});
    stopAcc();
    setShown("bulle02Page02", true);
    setShown("bullePage02", false);
    texts("textePage02").gotoAndStop(4);
}
