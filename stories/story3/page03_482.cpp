#include "stories/story3/page03_482.h"

#include "sound/soundFumboV04.h"

namespace {
constexpr const char* kHotspots[] = {
    "ACTjeuxPage03",     "ACTfumboPage03",     "ACTlapinPage03",     "ACTlapin2Page03",
    "ACTecureuilPage03", "ACTecureuil2Page03", "ACTfumboLapinPage03"};
}  // namespace

page03_482::page03_482(rt::Player& player) : Page(player) {
    addFrameScript(1, &page03_482::setUp);
}

rt::ClassNeeds page03_482::needs() {
    rt::ClassNeeds n;
    for (const auto& name : TextVariants::names("textePage03")) n.children.push_back(name);
    for (const char* name :
         {"bascule", "bascule.basculeAnim", "basculeLapinEcureuil", "basculeFumbo", "bullePage03",
          "plot", "fondHistoire013", "starWin", "starWin2", "next_arrow_indication"})
        n.children.push_back(name);
    for (const char* name : kHotspots) n.children.push_back(name);
    return n;
}

void page03_482::setUp() {
    setUpPage({"textePage03"});

    i = 0;
    makeRewardTimer(kRewardDelayMs);
    for (const char* name :
         {"bullePage03", "basculeFumbo", "ACTfumboLapinPage03", "ACTlapin2Page03",
          "ACTecureuil2Page03", "ACTecureuilPage03", "ACTlapinPage03"})
        setShown(name, false);

    auto on = [this](const char* name, void (page03_482::*handler)(rt::Event&)) {
        if (auto c = clip(name)) c->addEventListener(rt::EventType::TouchBegin, this, handler);
    };
    on("basculeLapinEcureuil", &page03_482::onTouchTapbasculeLapinEcureuil);
    on("basculeFumbo", &page03_482::onTouchTapbasculeFumbo);
    on("ACTjeuxPage03", &page03_482::onTouchTapACTjeuxPage03);
    on("ACTfumboPage03", &page03_482::onTouchTapACTfumboPage03);
    on("ACTlapinPage03", &page03_482::onTouchTapACTlapinPage03);
    on("ACTlapin2Page03", &page03_482::onTouchTapACTlapin2Page03);
    on("ACTecureuilPage03", &page03_482::onTouchTapACTecureuilPage03);
    on("ACTecureuil2Page03", &page03_482::onTouchTapACTecureuil2Page03);
    on("ACTfumboLapinPage03", &page03_482::onTouchTapACTfumboLapinPage03);
}

void page03_482::showFriendsHotspots(bool friends) {
    setShown("ACTlapinPage03", friends);
    setShown("ACTecureuilPage03", friends);
    setShown("ACTfumboPage03", !friends);
}

// --- the two ends of the seesaw ---

// Presses 1, 3 and 5: the rabbit and squirrel's end goes down.
void page03_482::onTouchTapbasculeLapinEcureuil(rt::Event&) {
    soundFumboV04::playgrincement();
    setShown("basculeLapinEcureuil", false);
    setShown("basculeFumbo", true);
    ++i;
    int from = 0;
    if (i == 1) from = 2;
    if (i == 3) from = 25;
    if (i == 5) from = 49;
    if (from == 0) return;
    if (auto b = clip("bascule")) b->gotoAndPlay(from);
    showFriendsHotspots(true);
}

// Presses 2 and 4: Fumbo's end goes down; press 6 throws him.
void page03_482::onTouchTapbasculeFumbo(rt::Event&) {
    ++i;
    setShown("basculeFumbo", false);
    setShown("basculeLapinEcureuil", true);
    if (i == 2 || i == 4) {
        if (auto b = clip("bascule")) b->gotoAndPlay(i == 2 ? 15 : 39);
        soundFumboV04::playgrincement();
        showFriendsHotspots(false);
    }
    if (i == kLastPress) {
        if (auto b = clip("bascule")) b->gotoAndPlay(62);
        // Neither end can be pressed any more.
        setShown("basculeLapinEcureuil", false);
        startRewardTimer(&page03_482::timerStarWinComplete);
        soundFumboV04::playsaut();
    }
}

// --- the reward ---

void page03_482::timerStarWinComplete(rt::Event&) {
    rewardCore();
    setShown("bullePage03", true);
    setShown("ACTfumboLapinPage03", true);
    setShown("ACTlapinPage03", false);
    setShown("ACTecureuilPage03", false);
    setShown("ACTlapin2Page03", true);
    setShown("ACTecureuil2Page03", true);
    texts("textePage03").gotoAndStop(2);
}

// --- hotspots ---

void page03_482::onTouchTapACTjeuxPage03(rt::Event&) {
    touchHotspot("ACTjeuxPage03", &soundFumboV04::playjeux, soundFumboV04::stopjeux,
                 &page03_482::ecoutestopjeux);
}
void page03_482::ecoutestopjeux(rt::Event&) {
    hotspotBack("ACTjeuxPage03", soundFumboV04::stopjeux, &page03_482::ecoutestopjeux);
}

void page03_482::onTouchTapACTfumboPage03(rt::Event&) {
    touchHotspot("ACTfumboPage03", &soundFumboV04::playfumboRire, soundFumboV04::stopfumboRire,
                 &page03_482::ecoutestopfumboRire);
}
void page03_482::ecoutestopfumboRire(rt::Event&) {
    hotspotBack("ACTfumboPage03", soundFumboV04::stopfumboRire, &page03_482::ecoutestopfumboRire);
}

void page03_482::onTouchTapACTlapinPage03(rt::Event&) {
    touchHotspot("ACTlapinPage03", &soundFumboV04::playlapinRire, soundFumboV04::stoplapinRire,
                 &page03_482::ecoutestoplapinRire);
}
void page03_482::ecoutestoplapinRire(rt::Event&) {
    hotspotBack("ACTlapinPage03", soundFumboV04::stoplapinRire, &page03_482::ecoutestoplapinRire);
}

void page03_482::onTouchTapACTecureuilPage03(rt::Event&) {
    touchHotspot("ACTecureuilPage03", &soundFumboV04::playecureuilRire,
                 soundFumboV04::stopecureuilRire, &page03_482::ecoutestopecureuilRire);
}
void page03_482::ecoutestopecureuilRire(rt::Event&) {
    hotspotBack("ACTecureuilPage03", soundFumboV04::stopecureuilRire,
                &page03_482::ecoutestopecureuilRire);
}

void page03_482::onTouchTapACTlapin2Page03(rt::Event&) {
    touchHotspot("ACTlapin2Page03", &soundFumboV04::playlapinMecontent,
                 soundFumboV04::stoplapinMecontent, &page03_482::ecoutestoplapinMecontent);
}
void page03_482::ecoutestoplapinMecontent(rt::Event&) {
    hotspotBack("ACTlapin2Page03", soundFumboV04::stoplapinMecontent,
                &page03_482::ecoutestoplapinMecontent);
}

void page03_482::onTouchTapACTecureuil2Page03(rt::Event&) {
    touchHotspot("ACTecureuil2Page03", &soundFumboV04::playecureuilMecontent,
                 soundFumboV04::stopecureuilMecontent, &page03_482::ecoutestopecureuilMecontent);
}
void page03_482::ecoutestopecureuilMecontent(rt::Event&) {
    hotspotBack("ACTecureuil2Page03", soundFumboV04::stopecureuilMecontent,
                &page03_482::ecoutestopecureuilMecontent);
}

void page03_482::onTouchTapACTfumboLapinPage03(rt::Event&) {
    touchHotspot("ACTfumboLapinPage03", &soundFumboV04::playfumboMecontent,
                 soundFumboV04::stopfumboMecontent, &page03_482::ecoutestopfumboMecontent);
}
void page03_482::ecoutestopfumboMecontent(rt::Event&) {
    hotspotBack("ACTfumboLapinPage03", soundFumboV04::stopfumboMecontent,
                &page03_482::ecoutestopfumboMecontent);
}
