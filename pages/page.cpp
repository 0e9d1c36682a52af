#include "pages/page.h"

#include "sound/soundFumboV04.h"

void Page::setUpPage(std::span<const char* const> textSets, bool touchPoints) {
    stop();
    if (touchPoints) player().setInputMode(rt::InputMode::TouchPoint);
    langueCourante = player().language();
    trace(langueCourante);
    for (const char* base : textSets) texts(base).choose(langueCourante);
}

void Page::useHotspots(std::span<const HotspotRow> rows) {
    hotspots_.use(*this, rows,
                  {[this](const HotspotRow& row) { hotspotTouched(row); },
                   [this](const HotspotRow& row) { hotspotSoundEnded(row); }});
}

void Page::makeRewardTimer(double delayMs) {
    timerStarWin = std::make_shared<rt::Timer>(player(), delayMs, 1);
}

void Page::rewardCore(const RewardCore& how) {
    if (auto s = clip("starWin")) s->gotoAndPlay(2);
    if (auto s = clip("starWin2")) s->gotoAndPlay(2);
    if (how.lastPage)
        soundFumboV04::playfinChapitre();
    else
        soundFumboV04::playstarWin();
    if (how.traceIt) trace(how.traceText);
    if (auto arrow = clip("next_arrow_indication")) arrow->gotoAndPlay("arrow_indication");
}

void Page::boundedDrag(rt::DisplayObject& obj, const rt::Event& e, rt::Rect rect) {
    player().startTouchDrag(obj, e.touchPointID, false, rect);
}

void Page::pickUp(rt::DisplayObject& obj, const rt::Event& e, int index, double scale,
                  void (*sound)()) {
    if (auto* parent = obj.parent())
        parent->setChildIndex(obj, index < 0 ? parent->numChildren() - 1 : index);
    player().startTouchDrag(obj, e.touchPointID, false);
    obj.setScale(scale);
    if (sound) sound();
}

void Page::letGo(rt::DisplayObject& obj, const rt::Event& e, bool traceDrop) {
    player().stopTouchDrag(obj, e.touchPointID);
    if (traceDrop) trace("drop");
    obj.setScale(1);
}
