#include "stories/story1/page05_185.h"

page05_185::page05_185(rt::Player& player) : Page(player) {
    addFrameScript(1, &page05_185::setUp);
}

void page05_185::gameClips(std::vector<std::string>& clips) {
    for (const Performer& p : kPerformers) clips.push_back(p.name);
}

void page05_185::setUp() {
    setUpPage(kTextSets);

    makeRewardTimer(kRewardDelayMs);
    cochonSalut = false;
    lapinSalut = false;
    fumboSalut = false;
    // Hides the closed curtains' hotspot until the reward.
    useHotspots(kHotspots);

    if (auto c = clip("fumboPage05"))
        c->addEventListener(rt::EventType::TouchBegin, this, &page05_185::onTouchTapfumboPage05);
    if (auto c = clip("lapinPage05"))
        c->addEventListener(rt::EventType::TouchBegin, this, &page05_185::onTouchTaplapinPage05);
    if (auto c = clip("cochonPage05"))
        c->addEventListener(rt::EventType::TouchBegin, this, &page05_185::onTouchTapcochonPage05);

    // The closing rule before the applause in every frame.
    addEventListener(rt::EventType::EnterFrame, this, &page05_185::rideauSeFerme);
    addEventListener(rt::EventType::EnterFrame, this, &page05_185::applaudissement);

    attachHotspots();
}

// --- the bows ---

void page05_185::onTouchTapfumboPage05(rt::Event&) {
    bow(kPerformers[0]);
}

void page05_185::onTouchTaplapinPage05(rt::Event&) {
    bow(kPerformers[1]);
}

void page05_185::onTouchTapcochonPage05(rt::Event&) {
    bow(kPerformers[2]);
}

// Counted once, heard at every touch (voices may overlap); the bow stays.
void page05_185::bow(const Performer& performer) {
    this->*performer.salut = true;
    if (auto c = clip(performer.name)) c->gotoAndStop(kBowFrame);
    performer.voice.play();
}

// --- per-frame checks, the reward ---

// Once all three have bowed, every frame until the reward: the curtains
// back to the start of their closing, and the reward timer started (its
// first start keeps its schedule).
void page05_185::rideauSeFerme(rt::Event&) {
    if (!allBowed()) return;
    if (auto c = clip("rideauGauchePage05")) c->gotoAndPlay(kClosingFrame);
    if (auto c = clip("rideauDroitePage05")) c->gotoAndPlay(kClosingFrame);
    startRewardTimer(&page05_185::timerStarWinComplete);
}

// The audience claps once per visit, on the frame after the first bow.
void page05_185::applaudissement(rt::Event&) {
    if (!anyBow()) return;
    soundFumboV04::playapplaudissements();
    removeEventListener(rt::EventType::EnterFrame, this, &page05_185::applaudissement);
}

// Stars, the text moved on, the bubble and the hat gone, the closed
// curtains' hotspot in place of the open ones'; the curtains are let go
// and close.
void page05_185::timerStarWinComplete(rt::Event&) {
    rewardCore();
    texts("textePage05").gotoAndStop(2);
    setShown("bullePage05", false);
    hideHotspot("ACTchapeauPage05");
    swapHotspot("ACTrideauxPage05", "ACTrideaux2Page05");
    removeEventListener(rt::EventType::EnterFrame, this, &page05_185::rideauSeFerme);
}
