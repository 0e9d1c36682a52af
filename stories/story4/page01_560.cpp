#include "stories/story4/page01_560.h"

page01_560::page01_560(rt::Player& player) : Page(player) {
    addFrameScript(1, &page01_560::setUp);
}

void page01_560::setUp() {
    setUpPage(kTextSets);

    nuitTomber = false;
    // The night moon and the night hotspots wait for the reward.
    setShown("lune02", false);
    useHotspots(kHotspots);
    makeRewardTimer(kRewardDelayMs);
    zone02 = kZone02;

    if (auto soleil = clip("soleil")) {
        soleil->addEventListener(rt::EventType::TouchBegin, this, &page01_560::tirsoleil);
        soleil->addEventListener(rt::EventType::TouchMove, this, &page01_560::dragsoleil);
        soleil->addEventListener(rt::EventType::TouchEnd, this, &page01_560::lachesoleil);
    }

    addEventListener(rt::EventType::EnterFrame, this, &page01_560::enterFrameArrowPage01);

    attachHotspots();
}

// --- the sun ---

// Touching the sun only gets the sky ready to follow it; the sun itself
// moves with the finger's first move.
void page01_560::tirsoleil(rt::Event&) {
    addEventListener(rt::EventType::EnterFrame, this, &page01_560::enterFrameRideau02);
    trace("soleil");
}

// Every move starts the bounded drag again; for a drag already running it
// keeps the offset at which the finger first took the sun.
void page01_560::dragsoleil(rt::Event& e) {
    if (auto soleil = clip("soleil")) boundedDrag(*soleil, e, zone02);
}

// The finger leaves the sun where it is; only the sky stops following.
void page01_560::lachesoleil(rt::Event&) {
    removeEventListener(rt::EventType::EnterFrame, this, &page01_560::enterFrameRideau02);
}

void page01_560::enterFrameRideau02(rt::Event&) {
    auto ciel = child<rt::DisplayObject>("ciel");
    auto horizon = child<rt::DisplayObject>("horizon");
    auto lune = child<rt::DisplayObject>("lune");
    auto soleil = child<rt::DisplayObject>("soleil");
    if (!ciel || !horizon || !lune || !soleil) return;
    // The sky takes its opacity from where the moon stood before this frame.
    const double opacity = 1 - (kSkyHeight - lune->y()) / kSkyHeight;
    ciel->setAlpha(opacity);
    horizon->setAlpha(opacity);
    lune->setY(kMoonMirror - soleil->y());
    if (soleil->y() >= kNightY) nuitTomber = true;
}

// --- the reward ---

void page01_560::enterFrameArrowPage01(rt::Event&) {
    if (!nuitTomber) return;
    startRewardTimer(&page01_560::timerStarWinComplete);
    removeEventListener(rt::EventType::EnterFrame, this, &page01_560::enterFrameArrowPage01);
}

void page01_560::timerStarWinComplete(rt::Event&) {
    // Stars, the star sound, the trace and the arrow; the arrow's animation
    // starts in the same handler as the night picture below.
    rewardCore();
    setShown("soleil", false);
    setShown("lune", false);
    setShown("lune02", true);
    showHotspot("ACTlunePage01");
    swapHotspot("ACTrenardPage01", "ACTrenard02Page01");
    swapHotspot("ACTfumboPage01", "ACTfumbo02Page01");
    if (auto renard = clip("renardPage01")) renard->gotoAndStop(2);
    if (auto fumbo = clip("fumboPage01")) fumbo->gotoAndStop(2);
    texts("textePage01").gotoAndStop(2);
}
