#include "stories/story1/page01_70.h"

#include "sound/soundFumboV04.h"

page01_70::page01_70(rt::Player& player) : Page(player) {
    addFrameScript(1, &page01_70::setUp);
}

rt::ClassNeeds page01_70::needs() {
    rt::ClassNeeds n;
    n.children = {"corde",
                  "zonePage01",
                  "zoneInteractionCorde",
                  "zoneFinalCorde",
                  "rideauGauchePage01",
                  "rideauDroitePage01",
                  "fumboPage01",
                  "oiseauAnim",
                  "ACTfumboPage01",
                  "ACTrideauxPage01",
                  "ACTrideaux2Page01",
                  "ACTcordePage01",
                  "ACTchapeauPage01",
                  "chapeauPage01",
                  "starWin",
                  "starWin2",
                  "next_arrow_indication"};
    for (const char* set : {"textePage01", "texte2Page01"})
        for (const auto& name : TextVariants::names(set)) n.children.push_back(name);
    return n;
}

void page01_70::onTouchBegin(const char* name, void (page01_70::*handler)(rt::Event&)) {
    if (auto c = child<rt::DisplayObject>(name))
        c->addEventListener(rt::EventType::TouchBegin, this, handler);
}

void page01_70::setUp() {
    setUpPage({"textePage01", "texte2Page01"});

    rideauOuvert = false;
    makeRewardTimer(kRewardDelayMs);
    setShown("ACTrideaux2Page01", false);
    setShown("ACTcordePage01", false);
    if (auto anchor = child<rt::DisplayObject>("zonePage01"))
        zone = rt::Rect{anchor->x(), anchor->y(), 1, kTrackLength};

    if (auto corde = child<rt::DisplayObject>("corde")) {
        corde->addEventListener(rt::EventType::TouchBegin, this, &page01_70::tirCorde);
        corde->addEventListener(rt::EventType::TouchMove, this, &page01_70::dragCorde);
        corde->addEventListener(rt::EventType::TouchEnd, this, &page01_70::lacheCorde);
    }

    // The curtain rule runs before the trigger in every frame.
    addEventListener(rt::EventType::EnterFrame, this, &page01_70::enterFrameCollision);
    addEventListener(rt::EventType::EnterFrame, this, &page01_70::enterFrameArrowPage01);

    onTouchBegin("ACTfumboPage01", &page01_70::onTouchTapACTfumboPage01);
    onTouchBegin("ACTrideauxPage01", &page01_70::onTouchTapACTrideauxPage01);
    onTouchBegin("ACTrideaux2Page01", &page01_70::onTouchTapACTrideaux2Page01);
    onTouchBegin("ACTcordePage01", &page01_70::onTouchTapACTcordePage01);
}

// --- the rope ---

// Every touch on the rope creaks it, even touches that overlap.
void page01_70::tirCorde(rt::Event&) {
    soundFumboV04::playcorde();
}

// Each move (re)starts the drag along the track; a running drag keeps its
// offset to the finger.
void page01_70::dragCorde(rt::Event& e) {
    if (auto corde = child<rt::DisplayObject>("corde")) boundedDrag(*corde, e, zone);
}

// Let go, the rope stays where the finger left it.
void page01_70::lacheCorde(rt::Event&) {}

// --- per-frame checks, the reward ---

// The curtains follow the rope: a step open in every frame it hangs in the
// interaction zone, a step closed in every other frame (either stays put
// at its end). The rope in the final zone opens the show and swaps the
// curtain hotspot for its open twin, again in every such frame.
void page01_70::enterFrameCollision(rt::Event&) {
    auto corde = child<rt::DisplayObject>("corde");
    auto interaction = child<rt::DisplayObject>("zoneInteractionCorde");
    auto finale = child<rt::DisplayObject>("zoneFinalCorde");
    auto gauche = clip("rideauGauchePage01");
    auto droite = clip("rideauDroitePage01");
    if (!corde || !interaction || !finale || !gauche || !droite) return;

    if (overlaps(*corde, *interaction)) {
        gauche->nextFrame();
        droite->nextFrame();
    } else {
        gauche->prevFrame();
        droite->prevFrame();
    }
    if (overlaps(*corde, *finale)) {
        rideauOuvert = true;
        setShown("ACTrideauxPage01", false);
        setShown("ACTrideaux2Page01", true);
        setShown("ACTcordePage01", true);
    }
}

void page01_70::enterFrameArrowPage01(rt::Event&) {
    if (!rideauOuvert) return;
    startRewardTimer(&page01_70::timerStarWinComplete);
    removeEventListener(rt::EventType::EnterFrame, this, &page01_70::enterFrameArrowPage01);
}

void page01_70::timerStarWinComplete(rt::Event&) {
    rewardCore();
    if (auto fumbo = clip("fumboPage01")) fumbo->gotoAndStop(2);
    texts("textePage01").gotoAndStop(2);
    texts("texte2Page01").gotoAndStop(2);
    if (auto oiseau = clip("oiseauAnim")) oiseau->gotoAndPlay(2);
}

// --- hotspots ---

// Fumbo sends his dove on its round; the dove coos itself, so Fumbo can be
// touched again at once.
void page01_70::onTouchTapACTfumboPage01(rt::Event&) {
    if (auto oiseau = clip("oiseauAnim")) oiseau->gotoAndPlay(2);
}

void page01_70::onTouchTapACTrideauxPage01(rt::Event&) {
    touchHotspot("ACTrideauxPage01", &soundFumboV04::playrideauxImmobile,
                 soundFumboV04::stoprideauxImmobile, &page01_70::ecoutestoprideauxImmobile);
}

void page01_70::ecoutestoprideauxImmobile(rt::Event&) {
    hotspotBack("ACTrideauxPage01", soundFumboV04::stoprideauxImmobile,
                &page01_70::ecoutestoprideauxImmobile);
}

void page01_70::onTouchTapACTrideaux2Page01(rt::Event&) {
    touchHotspot("ACTrideaux2Page01", &soundFumboV04::playrideauxImmobile,
                 soundFumboV04::stoprideauxImmobile, &page01_70::ecoutestoprideauxImmobile2);
}

void page01_70::ecoutestoprideauxImmobile2(rt::Event&) {
    hotspotBack("ACTrideaux2Page01", soundFumboV04::stoprideauxImmobile,
                &page01_70::ecoutestoprideauxImmobile2);
}

void page01_70::onTouchTapACTcordePage01(rt::Event&) {
    touchHotspot("ACTcordePage01", &soundFumboV04::playcorde, soundFumboV04::stopcorde,
                 &page01_70::ecoutestopcorde2);
}

void page01_70::ecoutestopcorde2(rt::Event&) {
    hotspotBack("ACTcordePage01", soundFumboV04::stopcorde, &page01_70::ecoutestopcorde2);
}
