#include "stories/story1/page06_201.h"

page06_201::page06_201(rt::Player& player) : Page(player) {
    addFrameScript(1, &page06_201::setUp);
}

void page06_201::setUp() {
    setUpPage(kTextSets);

    cochonTouch = false;
    makeRewardTimer(kRewardDelayMs);
    useHotspots(kHotspots);

    if (auto pig = clip("cochonPage06"))
        pig->addEventListener(rt::EventType::TouchBegin, this, &page06_201::onTouchTapcochonPage06);
    addEventListener(rt::EventType::EnterFrame, this, &page06_201::enterFrameArrowPage06);

    attachHotspots();
}

// Every touch, before and after the reward: the dove's round and the pig's
// hop start again, with the wings and the laugh.
void page06_201::onTouchTapcochonPage06(rt::Event&) {
    if (auto dove = clip("oiseauAnimPage06")) dove->gotoAndPlay(2);
    cochonTouch = true;
    if (auto pig = clip("cochonPage06")) pig->gotoAndPlay(2);
    soundFumboV04::playvolTourterelle();
    soundFumboV04::playcochonRire();
    trace("cochon toucher");
}

// On the frame after the first touch: the arrow at once, the end of the
// story after the timer.
void page06_201::enterFrameArrowPage06(rt::Event&) {
    if (!cochonTouch) return;
    startRewardTimer(&page06_201::timerStarWinComplete);
    trace("fleche blanche");
    if (auto arrow = clip("next_arrow_indication")) arrow->gotoAndPlay("arrow_indication");
    removeEventListener(rt::EventType::EnterFrame, this, &page06_201::enterFrameArrowPage06);
}

// The stars and the chapter's closing sound; the arrow starts over. The
// trace was written at the trigger.
void page06_201::timerStarWinComplete(rt::Event&) {
    rewardCore({.lastPage = true, .traceIt = false});
}
