#include "stories/story4/page02_586.h"

page02_586::page02_586(rt::Player& player) : Page(player) {
    addFrameScript(1, &page02_586::setUp);
}

void page02_586::setUp() {
    setUpPage(kTextSets);

    i = 1;
    makeRewardTimer(kRewardDelayMs);
    useHotspots(kHotspots);

    addEventListener(rt::EventType::EnterFrame, this, &page02_586::enterNuageTouch);
    for (const char* name : kClouds)
        if (auto cloud = clip(name))
            cloud->addEventListener(rt::EventType::TouchBegin, this, &page02_586::touchnuage);
    // Registered after the text's check, so in the frame after the last
    // cloud the last text wins over the second.
    addEventListener(rt::EventType::EnterFrame, this, &page02_586::enterFrameArrowPage02);

    attachHotspots();
}

// --- the clouds ---

void page02_586::touchnuage(rt::Event& e) {
    auto* cloud = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
    if (!cloud) return;
    cloud->setVisible(false);
    soundFumboV04::playnuage();
    ++i;
}

// Two clouds touched within one frame take the count from 1 to 3 without a
// check seeing 2, so the text moves on at 2 or more; then the check is done
// (left registered, the last text would be sent back to the second).
void page02_586::enterNuageTouch(rt::Event&) {
    if (i < kFirstCloudGone) return;
    texts("textePage02").gotoAndStop(2);
    if (auto bulle = clip("bullePage02")) bulle->gotoAndStop(2);
    removeEventListener(rt::EventType::EnterFrame, this, &page02_586::enterNuageTouch);
}

// --- the reward ---

void page02_586::enterFrameArrowPage02(rt::Event&) {
    if (i < kSkyClear) return;
    startRewardTimer(&page02_586::timerStarWinComplete);
    if (auto fumbo = clip("fumboPage02")) fumbo->gotoAndStop(2);
    if (auto renard = clip("renardPage02")) renard->gotoAndStop(2);
    if (auto bulle = clip("bullePage02")) bulle->gotoAndStop(1);
    texts("textePage02").gotoAndStop(3);
    removeEventListener(rt::EventType::EnterFrame, this, &page02_586::enterFrameArrowPage02);
}

void page02_586::timerStarWinComplete(rt::Event&) {
    // The stars, the star sound, the trace and the arrow; the happy
    // hotspots come in within the same handler.
    rewardCore();
    swapHotspot("ACTfumboPage02", "ACTfumbo02Page02");
    swapHotspot("ACTrenardPage02", "ACTrenard02Page02");
}
