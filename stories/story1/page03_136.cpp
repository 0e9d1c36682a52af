#include "stories/story1/page03_136.h"

#include "sound/soundFumboV04.h"

page03_136::page03_136(rt::Player& player) : Page(player) {
    addFrameScript(1, &page03_136::setUp);
}

rt::ClassNeeds page03_136::needs() {
    rt::ClassNeeds n;
    for (const char* name : {"lapin01Page03",    "zonePage03",           "boitePage03",
                             "plancheCopeau",    "ACTboiteCouper",       "fumboPage03",
                             "bullePage03",      "ACTfumbo01Page03",     "ACTfumbo02Page03",
                             "ACTlapin01Page03", "ACTlapin02Page03",     "ACTsciePage03",
                             "ACTboiteNormal",   "ACTboiteCouperEnDeux", "ACTchapeauPage03",
                             "ACTcordePage03",   "ACTrideauPage03",      "starWin",
                             "starWin2",         "next_arrow_indication"})
        n.children.push_back(name);
    for (const auto& name : TextVariants::names("textePage03")) n.children.push_back(name);
    return n;
}

std::shared_ptr<rt::MovieClip> page03_136::boiteLapin() const {
    auto boite = clip("boitePage03");
    return boite ? boite->child("boiteLapin") : nullptr;
}

void page03_136::setUp() {
    setUpPage({"textePage03"});

    boiteScie = false;
    for (const char* name : {"ACTfumbo02Page03", "ACTboiteCouperEnDeux", "bullePage03",
                             "ACTlapin01Page03", "ACTlapin02Page03"})
        setShown(name, false);

    makeRewardTimer(kRewardDelayMs);
    timerScie = std::make_shared<rt::Timer>(player(), kSawingMs, 1);

    if (auto lapin = clip("lapin01Page03")) {
        lapin->addEventListener(rt::EventType::TouchBegin, this, &page03_136::draglapin01Page03);
        lapin->addEventListener(rt::EventType::TouchEnd, this, &page03_136::droplapin01Page03);
    }

    addEventListener(rt::EventType::EnterFrame, this, &page03_136::enterFrameArrowPage03);

    // The saw area of the box gets its handler only once the rabbit is in.
    const struct {
        const char* hotspot;
        void (page03_136::*handler)(rt::Event&);
    } hotspots[] = {
        {"ACTfumbo01Page03", &page03_136::onTouchTapACTfumbo01Page03},
        {"ACTfumbo02Page03", &page03_136::onTouchTapACTfumbo02Page03},
        {"ACTlapin01Page03", &page03_136::onTouchTapACTlapin01Page03},
        {"ACTlapin02Page03", &page03_136::onTouchTapACTlapin02Page03},
        {"ACTsciePage03", &page03_136::onTouchTapACTsciePage03},
        {"ACTboiteNormal", &page03_136::onTouchTapACTboiteNormal},
        {"ACTboiteCouperEnDeux", &page03_136::onTouchTapACTboiteCouperEnDeux},
        {"ACTchapeauPage03", &page03_136::onTouchTapACTchapeauPage03},
        {"ACTcordePage03", &page03_136::onTouchTapACTcordePage03},
        {"ACTrideauPage03", &page03_136::onTouchTapACTrideauPage03},
    };
    for (const auto& h : hotspots)
        if (auto c = clip(h.hotspot))
            c->addEventListener(rt::EventType::TouchBegin, this, h.handler);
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
    setShown("ACTlapin01Page03", true);
    setShown("ACTboiteNormal", false);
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

void page03_136::ecoutestopscier(rt::Event&) {
    setShown("ACTboiteCouper", true);
    soundFumboV04::playboiteTombe();
    soundFumboV04::stopscier.removeEventListener(rt::EventType::SoundComplete, this,
                                                 &page03_136::ecoutestopscier);
}

void page03_136::timerComplete(rt::Event&) {
    trace("timer finish");
    if (auto boite = boiteLapin()) boite->gotoAndStop("plancheCoupe");
    boiteScie = true;
    setShown("plancheCopeau", false);
    setShown("ACTlapin01Page03", false);
    setShown("ACTlapin02Page03", true);
    if (auto scie = clip("ACTboiteCouper")) {
        scie->removeEventListener(rt::EventType::TouchBegin, this,
                                  &page03_136::onTouchBeginACTboiteCouper);
        scie->setVisible(false);
    }
    setShown("ACTboiteCouperEnDeux", true);
}

// --- success ---

void page03_136::enterFrameArrowPage03(rt::Event&) {
    if (!boiteScie) return;
    startRewardTimer(&page03_136::timerStarWinComplete);
    if (auto fumbo = clip("fumboPage03")) fumbo->gotoAndStop(3);
    setShown("ACTfumbo01Page03", false);
    setShown("ACTfumbo02Page03", true);
    texts("textePage03").gotoAndStop(3);
    removeEventListener(rt::EventType::EnterFrame, this, &page03_136::enterFrameArrowPage03);
}

void page03_136::timerStarWinComplete(rt::Event&) {
    rewardCore();
}

// --- hotspots ---

void page03_136::onTouchTapACTfumbo01Page03(rt::Event&) {
    touchHotspot("ACTfumbo01Page03", &soundFumboV04::playfumboRire, soundFumboV04::stopfumboRire,
                 &page03_136::ecoutestopfumboRire);
}

void page03_136::ecoutestopfumboRire(rt::Event&) {
    hotspotBack("ACTfumbo01Page03", soundFumboV04::stopfumboRire, &page03_136::ecoutestopfumboRire);
}

void page03_136::onTouchTapACTfumbo02Page03(rt::Event&) {
    touchHotspot("ACTfumbo02Page03", &soundFumboV04::playfumboEtonne,
                 soundFumboV04::stopfumboEtonne, &page03_136::ecoutestopfumboEtonne);
}

void page03_136::ecoutestopfumboEtonne(rt::Event&) {
    hotspotBack("ACTfumbo02Page03", soundFumboV04::stopfumboEtonne,
                &page03_136::ecoutestopfumboEtonne);
}

void page03_136::onTouchTapACTlapin01Page03(rt::Event&) {
    touchHotspot("ACTlapin01Page03", &soundFumboV04::playlapinTriste,
                 soundFumboV04::stoplapinTriste, &page03_136::ecoutestoplapinTriste);
}

void page03_136::ecoutestoplapinTriste(rt::Event&) {
    hotspotBack("ACTlapin01Page03", soundFumboV04::stoplapinTriste,
                &page03_136::ecoutestoplapinTriste);
}

void page03_136::onTouchTapACTlapin02Page03(rt::Event&) {
    touchHotspot("ACTlapin02Page03", &soundFumboV04::playlapinContent,
                 soundFumboV04::stoplapinContent, &page03_136::ecoutestoplapinContent);
}

void page03_136::ecoutestoplapinContent(rt::Event&) {
    hotspotBack("ACTlapin02Page03", soundFumboV04::stoplapinContent,
                &page03_136::ecoutestoplapinContent);
}

void page03_136::onTouchTapACTsciePage03(rt::Event&) {
    touchHotspot("ACTsciePage03", &soundFumboV04::playscie, soundFumboV04::stopscie,
                 &page03_136::ecoutestopscie);
}

void page03_136::ecoutestopscie(rt::Event&) {
    hotspotBack("ACTsciePage03", soundFumboV04::stopscie, &page03_136::ecoutestopscie);
}

void page03_136::onTouchTapACTboiteNormal(rt::Event&) {
    touchHotspot("ACTboiteNormal", &soundFumboV04::playboite, soundFumboV04::stopboite,
                 &page03_136::ecoutestopboite);
}

void page03_136::ecoutestopboite(rt::Event&) {
    hotspotBack("ACTboiteNormal", soundFumboV04::stopboite, &page03_136::ecoutestopboite);
}

void page03_136::onTouchTapACTboiteCouperEnDeux(rt::Event&) {
    touchHotspot("ACTboiteCouperEnDeux", &soundFumboV04::playboite, soundFumboV04::stopboite,
                 &page03_136::ecoutestopboite2);
}

void page03_136::ecoutestopboite2(rt::Event&) {
    hotspotBack("ACTboiteCouperEnDeux", soundFumboV04::stopboite, &page03_136::ecoutestopboite2);
}

void page03_136::onTouchTapACTchapeauPage03(rt::Event&) {
    touchHotspot("ACTchapeauPage03", &soundFumboV04::playchapeau, soundFumboV04::stopchapeau,
                 &page03_136::ecoutestopchapeau);
}

void page03_136::ecoutestopchapeau(rt::Event&) {
    hotspotBack("ACTchapeauPage03", soundFumboV04::stopchapeau, &page03_136::ecoutestopchapeau);
}

void page03_136::onTouchTapACTcordePage03(rt::Event&) {
    touchHotspot("ACTcordePage03", &soundFumboV04::playcorde, soundFumboV04::stopcorde,
                 &page03_136::ecoutestopcorde);
}

void page03_136::ecoutestopcorde(rt::Event&) {
    hotspotBack("ACTcordePage03", soundFumboV04::stopcorde, &page03_136::ecoutestopcorde);
}

void page03_136::onTouchTapACTrideauPage03(rt::Event&) {
    touchHotspot("ACTrideauPage03", &soundFumboV04::playrideauxImmobile,
                 soundFumboV04::stoprideauxImmobile, &page03_136::ecoutestoprideauxImmobile);
}

void page03_136::ecoutestoprideauxImmobile(rt::Event&) {
    hotspotBack("ACTrideauPage03", soundFumboV04::stoprideauxImmobile,
                &page03_136::ecoutestoprideauxImmobile);
}
