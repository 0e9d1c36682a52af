#include "stories/story5/page02_748.h"

#include "sound/soundFumboV04.h"

page02_748::page02_748(rt::Player& player) : Page(player) {
    addFrameScript(1, &page02_748::setUp);
}

rt::ClassNeeds page02_748::needs() {
    rt::ClassNeeds n;
    for (const char* pot : kPots) n.children.push_back(pot);
    for (const Required& r : kRequired) n.children.push_back(r.zone);
    for (const char* name :
         {"zone06Page02", "zone07Page02", "zone08Page02", "zone09Page02", "zone11Page02",
          "fumboPage02", "starWin", "starWin2", "next_arrow_indication", "ACTfumboPage02",
          "ACTplan", "bullePage02", "fondHistoire013"})
        n.children.push_back(name);
    for (const auto& name : TextVariants::names("textePage02")) n.children.push_back(name);
    return n;
}

void page02_748::setUp() {
    setUpPage({"textePage02"});

    aMyPartsPage02.clear();
    for (const Required& r : kRequired) aMyPartsPage02.push_back(r.zone);

    makeRewardTimer(500);

    if (auto pot = clip("potPage02Couleur01"))
        pot->addEventListener(rt::EventType::TouchTap, this,
                              &page02_748::onTouchpotPage02Couleur01);
    if (auto pot = clip("potPage02Couleur02"))
        pot->addEventListener(rt::EventType::TouchTap, this,
                              &page02_748::onTouchpotPage02Couleur02);
    if (auto pot = clip("potPage02Couleur03"))
        pot->addEventListener(rt::EventType::TouchTap, this,
                              &page02_748::onTouchpotPage02Couleur03);
    if (auto pot = clip("potPage02Couleur04"))
        pot->addEventListener(rt::EventType::TouchTap, this,
                              &page02_748::onTouchpotPage02Couleur04);

    myColorTransform01 = {};
    myColorTransform01.setColor(kColors[0]);
    myColorTransform02 = {};
    myColorTransform02.setColor(kColors[1]);
    myColorTransform03 = {};
    myColorTransform03.setColor(kColors[2]);
    myColorTransform04 = {};
    myColorTransform04.setColor(kColors[3]);

    addEventListener(rt::EventType::EnterFrame, this, &page02_748::enterFrameArrowPage02);

    if (auto h = clip("ACTfumboPage02"))
        h->addEventListener(rt::EventType::TouchBegin, this, &page02_748::onTouchTapACTfumboPage02);
    if (auto h = clip("ACTplan"))
        h->addEventListener(rt::EventType::TouchBegin, this, &page02_748::onTouchTapACTplan);
}

// --- pots and painting ---

void page02_748::pickColor(std::size_t index) {
    for (const std::string& name : aMyPartsPage02) {
        auto zone = child<rt::DisplayObject>(name);
        if (!zone) continue;
        for (std::size_t other = 0; other < kPaintHandlers.size(); ++other)
            if (other != index)
                zone->removeEventListener(rt::EventType::TouchTap, this, kPaintHandlers[other]);
        zone->addEventListener(rt::EventType::TouchTap, this, kPaintHandlers[index]);
    }
    soundFumboV04::playtremper();
    trace(kPickTraces[index]);
    for (std::size_t i = 0; i < kPots.size(); ++i) {
        if (auto pot = clip(kPots[i])) {
            const double scale = i == index ? kChosenScale : 1;
            pot->setScaleX(scale);
            pot->setScaleY(scale);
        }
    }
}

void page02_748::onTouchpotPage02Couleur01(rt::Event&) {
    pickColor(0);
}
void page02_748::onTouchpotPage02Couleur02(rt::Event&) {
    pickColor(1);
}
void page02_748::onTouchpotPage02Couleur03(rt::Event&) {
    pickColor(2);
}
void page02_748::onTouchpotPage02Couleur04(rt::Event&) {
    pickColor(3);
}

void page02_748::paint(rt::Event& e, const rt::ColorTransform& color) {
    // The part itself, not the drawing inside it that took the touch.
    auto* zone = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
    if (!zone) return;
    zone->setColorTransform(color);
    soundFumboV04::playpeindre();
}

void page02_748::onTouchshapePage02Couleur01(rt::Event& e) {
    paint(e, myColorTransform01);
}
void page02_748::onTouchshapePage02Couleur02(rt::Event& e) {
    paint(e, myColorTransform02);
}
void page02_748::onTouchshapePage02Couleur03(rt::Event& e) {
    paint(e, myColorTransform03);
}
void page02_748::onTouchshapePage02Couleur04(rt::Event& e) {
    paint(e, myColorTransform04);
}

void page02_748::enterFrameArrowPage02(rt::Event&) {
    for (const Required& r : kRequired) {
        auto zone = child<rt::DisplayObject>(r.zone);
        if (!zone || zone->colorTransform().color() != r.color) return;
    }
    trace("gagner");
    startRewardTimer(&page02_748::timerStarWinComplete);
    if (auto fumbo = clip("fumboPage02")) fumbo->gotoAndStop(2);
    texts("textePage02").gotoAndStop(2);
    removeEventListener(rt::EventType::EnterFrame, this, &page02_748::enterFrameArrowPage02);
}

void page02_748::timerStarWinComplete(rt::Event&) {
    rewardCore();
}

// --- hotspots ---

void page02_748::onTouchTapACTfumboPage02(rt::Event&) {
    touchHotspot("ACTfumboPage02", &soundFumboV04::playfumboContent,
                 soundFumboV04::stopfumboContent, &page02_748::ecoutestopfumboContent);
}

void page02_748::ecoutestopfumboContent(rt::Event&) {
    hotspotBack("ACTfumboPage02", soundFumboV04::stopfumboContent,
                &page02_748::ecoutestopfumboContent);
}

void page02_748::onTouchTapACTplan(rt::Event&) {
    touchHotspot("ACTplan", &soundFumboV04::playplan, soundFumboV04::stopplan,
                 &page02_748::ecoutestopplan);
}

void page02_748::ecoutestopplan(rt::Event&) {
    hotspotBack("ACTplan", soundFumboV04::stopplan, &page02_748::ecoutestopplan);
}
