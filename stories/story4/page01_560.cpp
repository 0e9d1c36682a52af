#include "stories/story4/page01_560.h"

#include "sound/soundFumboV04.h"

page01_560::page01_560(rt::Player& player) : Page(player) {
    addFrameScript(1, &page01_560::setUp);
}

rt::ClassNeeds page01_560::needs() {
    rt::ClassNeeds n;
    for (const char* name :
         {"soleil", "lune", "lune02", "ciel", "horizon", "renardPage01", "fumboPage01", "starWin",
          "starWin2", "next_arrow_indication", "ACTrenardPage01", "ACTfumboPage01",
          "ACTrenard02Page01", "ACTfumbo02Page01", "ACTlunePage01"})
        n.children.push_back(name);
    for (const auto& name : TextVariants::names("textePage01")) n.children.push_back(name);
    return n;
}

void page01_560::setUp() {
    setUpPage({"textePage01"});

    nuitTomber = false;
    // The night moon and the night hotspots wait for the reward.
    setShown("lune02", false);
    setShown("ACTlunePage01", false);
    setShown("ACTrenard02Page01", false);
    setShown("ACTfumbo02Page01", false);
    makeRewardTimer(kRewardDelayMs);
    zone02 = kZone02;

    if (auto soleil = clip("soleil")) {
        soleil->addEventListener(rt::EventType::TouchBegin, this, &page01_560::tirsoleil);
        soleil->addEventListener(rt::EventType::TouchMove, this, &page01_560::dragsoleil);
        soleil->addEventListener(rt::EventType::TouchEnd, this, &page01_560::lachesoleil);
    }

    addEventListener(rt::EventType::EnterFrame, this, &page01_560::enterFrameArrowPage01);

    struct Hotspot {
        const char* name;
        void (page01_560::*touch)(rt::Event&);
    };
    static constexpr Hotspot kHotspots[] = {
        {"ACTfumboPage01", &page01_560::onTouchTapACTfumboPage01},
        {"ACTrenardPage01", &page01_560::onTouchTapACTrenardPage01},
        {"ACTfumbo02Page01", &page01_560::onTouchTapACTfumbo02Page01},
        {"ACTrenard02Page01", &page01_560::onTouchTapACTrenard02Page01},
        {"ACTlunePage01", &page01_560::onTouchTapACTlunePage01},
    };
    for (const Hotspot& h : kHotspots)
        if (auto c = clip(h.name)) c->addEventListener(rt::EventType::TouchBegin, this, h.touch);
}

// --- the sun ---

// Touching the sun only gets the sky ready to follow it; the sun itself
// moves with the finger's first move.
void page01_560::tirsoleil(rt::Event&) {
    addEventListener(rt::EventType::EnterFrame, this, &page01_560::enterFrameRideau02);
    trace("soleil");
}

// Every move starts the bounded drag again; for a drag already running it
// keeps the offset at which the finger first took the sun.
void page01_560::dragsoleil(rt::Event& e) {
    if (auto soleil = clip("soleil")) boundedDrag(*soleil, e, zone02);
}

// The finger leaves the sun where it is; only the sky stops following.
void page01_560::lachesoleil(rt::Event&) {
    removeEventListener(rt::EventType::EnterFrame, this, &page01_560::enterFrameRideau02);
}

void page01_560::enterFrameRideau02(rt::Event&) {
    auto ciel = child<rt::DisplayObject>("ciel");
    auto horizon = child<rt::DisplayObject>("horizon");
    auto lune = child<rt::DisplayObject>("lune");
    auto soleil = child<rt::DisplayObject>("soleil");
    if (!ciel || !horizon || !lune || !soleil) return;
    // The sky takes its opacity from where the moon stood before this frame.
    const double opacity = 1 - (kSkyHeight - lune->y()) / kSkyHeight;
    ciel->setAlpha(opacity);
    horizon->setAlpha(opacity);
    lune->setY(kMoonMirror - soleil->y());
    if (soleil->y() >= kNightY) nuitTomber = true;
}

// --- the reward ---

void page01_560::enterFrameArrowPage01(rt::Event&) {
    if (!nuitTomber) return;
    startRewardTimer(&page01_560::timerStarWinComplete);
    removeEventListener(rt::EventType::EnterFrame, this, &page01_560::enterFrameArrowPage01);
}

void page01_560::timerStarWinComplete(rt::Event&) {
    // Stars, the star sound, the trace and the arrow; the arrow's animation
    // starts in the same handler as the night picture below.
    rewardCore();
    setShown("soleil", false);
    setShown("lune", false);
    setShown("lune02", true);
    setShown("ACTlunePage01", true);
    setShown("ACTrenard02Page01", true);
    setShown("ACTfumbo02Page01", true);
    setShown("ACTrenardPage01", false);
    setShown("ACTfumboPage01", false);
    if (auto renard = clip("renardPage01")) renard->gotoAndStop(2);
    if (auto fumbo = clip("fumboPage01")) fumbo->gotoAndStop(2);
    texts("textePage01").gotoAndStop(2);
}

// --- hotspots ---

void page01_560::onTouchTapACTfumboPage01(rt::Event&) {
    touchHotspot("ACTfumboPage01", &soundFumboV04::playfumboNormal, soundFumboV04::stopfumboNormal,
                 &page01_560::ecoutestopfumboNormal);
}

void page01_560::ecoutestopfumboNormal(rt::Event&) {
    hotspotBack("ACTfumboPage01", soundFumboV04::stopfumboNormal,
                &page01_560::ecoutestopfumboNormal);
}

void page01_560::onTouchTapACTrenardPage01(rt::Event&) {
    touchHotspot("ACTrenardPage01", &soundFumboV04::playrenardNormal,
                 soundFumboV04::stoprenardNormal, &page01_560::ecoutestoprenardNormal);
}

void page01_560::ecoutestoprenardNormal(rt::Event&) {
    hotspotBack("ACTrenardPage01", soundFumboV04::stoprenardNormal,
                &page01_560::ecoutestoprenardNormal);
}

void page01_560::onTouchTapACTfumbo02Page01(rt::Event&) {
    touchHotspot("ACTfumbo02Page01", &soundFumboV04::playfumboEtonne,
                 soundFumboV04::stopfumboEtonne, &page01_560::ecoutestopfumboEtonne);
}

void page01_560::ecoutestopfumboEtonne(rt::Event&) {
    hotspotBack("ACTfumbo02Page01", soundFumboV04::stopfumboEtonne,
                &page01_560::ecoutestopfumboEtonne);
}

void page01_560::onTouchTapACTrenard02Page01(rt::Event&) {
    touchHotspot("ACTrenard02Page01", &soundFumboV04::playrenardEtonne,
                 soundFumboV04::stoprenardEtonne, &page01_560::ecoutestoprenardEtonne);
}

void page01_560::ecoutestoprenardEtonne(rt::Event&) {
    hotspotBack("ACTrenard02Page01", soundFumboV04::stoprenardEtonne,
                &page01_560::ecoutestoprenardEtonne);
}

void page01_560::onTouchTapACTlunePage01(rt::Event&) {
    touchHotspot("ACTlunePage01", &soundFumboV04::playetoileFilante,
                 soundFumboV04::stopetoileFilante, &page01_560::ecoutestopetoileFilante);
}

void page01_560::ecoutestopetoileFilante(rt::Event&) {
    hotspotBack("ACTlunePage01", soundFumboV04::stopetoileFilante,
                &page01_560::ecoutestopetoileFilante);
}
