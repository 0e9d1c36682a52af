/*
 * Solves the page through one flag, cochonPropre: the bucket check sets it and the solved check
 * reads it to start the reward. Touch handlers only carry the pig and switch its frames; arrival
 * is judged by a per-frame overlap test that runs from set-up on, whether or not the pig is held.
 * Both frame listeners remove themselves after acting.
 */
#include "stories/story2/page07_402.h"

page07_402::page07_402(rt::Player& player) : Page(player) {
    addFrameScript(1, &page07_402::setUp);
}

void page07_402::setUp() {
    setUpPage(kTextSets);

    makeRewardTimer(kRewardDelayMs);
    setShown("cochonProprePage07", false);
    cochonPropre = false;
    useHotspots(kHotspots);

    if (auto pig = clip("cochonSalePage07")) {
        pig->addEventListener(rt::EventType::TouchBegin, this, &page07_402::dragcochonSalePage07);
        pig->addEventListener(rt::EventType::TouchEnd, this, &page07_402::dropcochonSalePage07);
    }
    addEventListener(rt::EventType::EnterFrame, this,
                     &page07_402::enterFrameCollisioncochonSalePage07);
    // After the pig's check, so it sees the pig arrive in the same frame.
    addEventListener(rt::EventType::EnterFrame, this, &page07_402::enterFrameArrowPage07);

    attachHotspots();
}

// --- the pig ---

void page07_402::dragcochonSalePage07(rt::Event& e) {
    auto pig = clip("cochonSalePage07");
    if (!pig) return;
    pig->gotoAndPlay(kCarried);
    // At 1.05 a pig 100 units wide shows as 105 while carried.
    pickUp(*pig, e, kRaisedIndex, kLiftScale, &soundFumboV04::playcochonMecontent);
}

void page07_402::dropcochonSalePage07(rt::Event& e) {
    auto pig = clip("cochonSalePage07");
    if (!pig) return;
    letGo(*pig, e);
    // Ends the carried animation, which would otherwise play on after the release.
    pig->gotoAndStop(kSetDown);
}

void page07_402::enterFrameCollisioncochonSalePage07(rt::Event&) {
    auto pig = clip("cochonSalePage07");
    auto bucket = child<rt::DisplayObject>("zoneSautPage07");
    if (!pig || !bucket || !overlaps(*pig, *bucket)) return;
    pig->setVisible(false);
    setShown("cochonProprePage07", true);
    cochonPropre = true;
    soundFumboV04::playseau();
    showHotspot("ACTcochonPage07");
    // Without this the splash would sound again on every frame in which the two still overlap.
    removeEventListener(rt::EventType::EnterFrame, this,
                        &page07_402::enterFrameCollisioncochonSalePage07);
}

// --- success ---

void page07_402::enterFrameArrowPage07(rt::Event&) {
    if (!cochonPropre) return;
    startRewardTimer(&page07_402::timerStarWinComplete);
    // Fumbo and the text change at once; only the stars wait for the 800 ms.
    if (auto fumbo = clip("fumboPage07")) fumbo->gotoAndStop(kSolvedFrame);
    swapHotspot("ACTfumboPage07", "ACTfumbo02Page07");
    texts("textePage07").gotoAndStop(kSolvedFrame);
    removeEventListener(rt::EventType::EnterFrame, this, &page07_402::enterFrameArrowPage07);
}

// The last page of the story: the chapter's end sounds in place of the star.
void page07_402::timerStarWinComplete(rt::Event&) {
    rewardCore({.lastPage = true});
}
