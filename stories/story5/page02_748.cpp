/*
 * Plays a colouring game in which the chosen colour is not kept in a variable: it is whichever
 * paint handler the paintable parts carry. Tapping a pot swaps that handler on the parts, and
 * tapping a part then applies the colour transform tied to the handler. The painting itself is the
 * record of progress, since an enter-frame listener reads the parts' colours back and compares
 * them with kRequired. When they all match in the same frame, it starts the reward timer and
 * removes itself.
 */
#include "stories/story5/page02_748.h"

#include "sound/soundFumboV04.h"

page02_748::page02_748(rt::Player& player) : Page(player) {
    addFrameScript(1, &page02_748::setUp);
}

void page02_748::gameClips(std::vector<std::string>& clips) {
    for (const char* pot : kPots) clips.push_back(pot);
    for (const Required& r : kRequired) clips.push_back(r.zone);
}

void page02_748::setUp() {
    setUpPage(kTextSets);

    aMyPartsPage02.clear();
    for (const Required& r : kRequired) aMyPartsPage02.push_back(r.zone);

    makeRewardTimer(kRewardDelayMs);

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

    // The index ties pot, colour and handler together: kColors[2], 0xEC4E04, goes into
    // myColorTransform03, which kPaintHandlers[2] applies and the third pot picks. Reordering one
    // table means reordering the others.
    myColorTransform01 = {};
    myColorTransform01.setColor(kColors[0]);
    myColorTransform02 = {};
    myColorTransform02.setColor(kColors[1]);
    myColorTransform03 = {};
    myColorTransform03.setColor(kColors[2]);
    myColorTransform04 = {};
    myColorTransform04.setColor(kColors[3]);

    addEventListener(rt::EventType::EnterFrame, this, &page02_748::enterFrameArrowPage02);

    useHotspots(kHotspots);
    attachHotspots();
}

// --- pots and painting ---

void page02_748::pickColor(std::size_t index) {
    for (const std::string& name : aMyPartsPage02) {
        auto zone = child<rt::DisplayObject>(name);
        if (!zone) continue;
        // The other pots' handlers must go, or one tap would paint the part several times over and
        // the last handler run would decide its colour. Before the first pick a part has no paint
        // handler, so tapping it paints nothing.
        for (std::size_t other = 0; other < kPaintHandlers.size(); ++other)
            if (other != index)
                zone->removeEventListener(rt::EventType::TouchTap, this, kPaintHandlers[other]);
        zone->addEventListener(rt::EventType::TouchTap, this, kPaintHandlers[index]);
    }
    soundFumboV04::playtremper();
    trace(kPickTraces[index]);
    for (std::size_t i = 0; i < kPots.size(); ++i) {
        if (auto pot = clip(kPots[i])) {
            // Setting the scale on every pot also brings the one picked before back to 1.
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
        // One missing or wrongly coloured part ends the check until the next frame, so parts can
        // be painted in any order and corrected. The match is exact: zone01Page02 needs 0xEC4E04,
        // which only the third pot gives.
        if (!zone || zone->colorTransform().color() != r.color) return;
    }
    trace("gagner");
    startRewardTimer(&page02_748::timerStarWinComplete);
    if (auto fumbo = clip("fumboPage02")) fumbo->gotoAndStop(2);
    texts("textePage02").gotoAndStop(2);
    // The parts keep their paint handlers, but with the check gone a part repainted during the
    // reward delay no longer changes the outcome.
    removeEventListener(rt::EventType::EnterFrame, this, &page02_748::enterFrameArrowPage02);
}

void page02_748::timerStarWinComplete(rt::Event&) {
    rewardCore();
}
