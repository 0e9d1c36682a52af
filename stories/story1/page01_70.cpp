#include "stories/story1/page01_70.h"

page01_70::page01_70(rt::Player& player) : Page(player) {
    addFrameScript(1, &page01_70::setUp);
}

void page01_70::setUp() {
    setUpPage(kTextSets);

    rideauOuvert = false;
    makeRewardTimer(kRewardDelayMs);
    // Hides the open curtains' hotspot and the rope's.
    useHotspots(kHotspots);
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

    attachHotspots();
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
// at its end). The rope in the final zone opens the show and puts the open
// curtains' hotspot and the rope's in place of the closed curtains', again
// in every such frame: one of them touched is back on the next frame. The
// closed curtains' hotspot, once retired, stays hidden even if its sound
// was still playing.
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
        hideHotspot("ACTrideauxPage01");
        showHotspot("ACTrideaux2Page01");
        showHotspot("ACTcordePage01");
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
