#include "stories/story1/page03_136.h"

page03_136::page03_136(rt::Player& player) : Page(player) {
    addFrameScript(1, &page03_136::setUp);
}

std::shared_ptr<rt::MovieClip> page03_136::boiteLapin() const {
    auto boite = clip("boitePage03");
    return boite ? boite->child("boiteLapin") : nullptr;
}

void page03_136::setUp() {
    setUpPage(kTextSets);

    boiteScie = false;
    // Hides the second Fumbo, the sawn box and both rabbits' hotspots.
    useHotspots(kHotspots);
    setShown("bullePage03", false);

    makeRewardTimer(kRewardDelayMs);
    timerScie = std::make_shared<rt::Timer>(player(), kSawingMs, 1);

    if (auto lapin = clip("lapin01Page03")) {
        lapin->addEventListener(rt::EventType::TouchBegin, this, &page03_136::draglapin01Page03);
        lapin->addEventListener(rt::EventType::TouchEnd, this, &page03_136::droplapin01Page03);
    }

    addEventListener(rt::EventType::EnterFrame, this, &page03_136::enterFrameArrowPage03);

    // The saw area of the box gets its handler only once the rabbit is in.
    attachHotspots();
}

// --- the rabbit into the box ---

void page03_136::draglapin01Page03(rt::Event& e) {
    if (auto lapin = clip("lapin01Page03"))
        pickUp(*lapin, e, kCarriedIndex, kLiftScale, &soundFumboV04::playdeplacerPerso);
}

void page03_136::droplapin01Page03(rt::Event& e) {
    auto lapin = clip("lapin01Page03");
    if (!lapin) return;
    letGo(*lapin, e, false);
    // Only where the rabbit is let go counts, not where it was carried.
    auto zone = child<rt::DisplayObject>("zonePage03");
    if (!zone || !overlaps(*lapin, *zone)) return;

    if (auto boite = clip("boitePage03")) boite->gotoAndStop(2);
    showHotspot("ACTlapin01Page03");
    hideHotspot("ACTboiteNormal");
    if (auto fumbo = clip("fumboPage03")) fumbo->gotoAndStop(2);
    lapin->setVisible(false);
    setShown("bullePage03", true);
    soundFumboV04::playboite();
    texts("textePage03").gotoAndStop(2);
    lapin->removeEventListener(rt::EventType::TouchBegin, this, &page03_136::draglapin01Page03);
    if (auto scie = clip("ACTboiteCouper"))
        scie->addEventListener(rt::EventType::TouchBegin, this,
                               &page03_136::onTouchBeginACTboiteCouper);
}

// --- sawing ---

void page03_136::onTouchBeginACTboiteCouper(rt::Event&) {
    trace("mouse_down");
    if (auto copeau = clip("plancheCopeau")) copeau->gotoAndPlay(2);
    if (auto boite = boiteLapin()) boite->gotoAndPlay(2);
    // The sawing ends 2000 ms after the first touch: a start while the
    // timer runs keeps its schedule.
    timerScie->addEventListener(rt::EventType::TimerComplete, this, &page03_136::timerComplete);
    timerScie->start();
    setShown("ACTboiteCouper", false);
    soundFumboV04::playscier();
    soundFumboV04::stopscier.addEventListener(rt::EventType::SoundComplete, this,
                                              &page03_136::ecoutestopscier);
}

// After each sawing sound the halves are heard falling, and the saw area is
// back while the sawing lasts; once the box is sawn it stays hidden, so it
// never covers the sawn box without answering.
void page03_136::ecoutestopscier(rt::Event&) {
    if (!boiteScie) setShown("ACTboiteCouper", true);
    soundFumboV04::playboiteTombe();
    soundFumboV04::stopscier.removeEventListener(rt::EventType::SoundComplete, this,
                                                 &page03_136::ecoutestopscier);
}

void page03_136::timerComplete(rt::Event&) {
    trace("timer finish");
    if (auto boite = boiteLapin()) boite->gotoAndStop("plancheCoupe");
    boiteScie = true;
    setShown("plancheCopeau", false);
    swapHotspot("ACTlapin01Page03", "ACTlapin02Page03");
    if (auto scie = clip("ACTboiteCouper")) {
        scie->removeEventListener(rt::EventType::TouchBegin, this,
                                  &page03_136::onTouchBeginACTboiteCouper);
        scie->setVisible(false);
    }
    showHotspot("ACTboiteCouperEnDeux");
}

// --- success ---

void page03_136::enterFrameArrowPage03(rt::Event&) {
    if (!boiteScie) return;
    startRewardTimer(&page03_136::timerStarWinComplete);
    if (auto fumbo = clip("fumboPage03")) fumbo->gotoAndStop(3);
    swapHotspot("ACTfumbo01Page03", "ACTfumbo02Page03");
    texts("textePage03").gotoAndStop(3);
    removeEventListener(rt::EventType::EnterFrame, this, &page03_136::enterFrameArrowPage03);
}

void page03_136::timerStarWinComplete(rt::Event&) {
    rewardCore();
}
