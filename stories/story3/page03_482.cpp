#include "stories/story3/page03_482.h"

#include "stories/story3/bascule_484.h"

page03_482::page03_482(rt::Player& player) : Page(player) {
    addFrameScript(1, &page03_482::setUp);
}

void page03_482::setUp() {
    setUpPage(kTextSets);

    i = 0;
    makeRewardTimer(kRewardDelayMs);
    setShown("bullePage03", false);
    setShown("basculeFumbo", false);
    // Hides the friends' hotspots and those of the heap.
    useHotspots(kHotspots);

    if (auto c = clip("basculeLapinEcureuil"))
        c->addEventListener(rt::EventType::TouchBegin, this,
                            &page03_482::onTouchTapbasculeLapinEcureuil);
    if (auto c = clip("basculeFumbo"))
        c->addEventListener(rt::EventType::TouchBegin, this, &page03_482::onTouchTapbasculeFumbo);
    attachHotspots();
}

void page03_482::showFriendsHotspots(bool friends) {
    for (const char* name : {"ACTlapinPage03", "ACTecureuilPage03"})
        friends ? showHotspot(name) : hideHotspot(name);
    friends ? hideHotspot("ACTfumboPage03") : showHotspot("ACTfumboPage03");
}

void page03_482::tip() const {
    if (auto b = clip("bascule")) b->gotoAndPlay(bascule_484::kTipFrames[i - 1]);
}

// --- the two ends of the seesaw ---

// Presses 1, 3 and 5: the rabbit and squirrel's end goes down.
void page03_482::onTouchTapbasculeLapinEcureuil(rt::Event&) {
    soundFumboV04::playgrincement();
    setShown("basculeLapinEcureuil", false);
    setShown("basculeFumbo", true);
    ++i;
    if (i != 1 && i != 3 && i != 5) return;
    tip();
    showFriendsHotspots(true);
}

// Presses 2 and 4: Fumbo's end goes down; press 6 throws him.
void page03_482::onTouchTapbasculeFumbo(rt::Event&) {
    ++i;
    setShown("basculeFumbo", false);
    setShown("basculeLapinEcureuil", true);
    if (i == 2 || i == 4) {
        tip();
        soundFumboV04::playgrincement();
        showFriendsHotspots(false);
    }
    if (i == kLastPress) {
        tip();
        // Neither end can be pressed any more.
        setShown("basculeLapinEcureuil", false);
        startRewardTimer(&page03_482::timerStarWinComplete);
        soundFumboV04::playsaut();
    }
}

// --- the reward ---

// Fumbo sits on his friends: the three grumble.
void page03_482::timerStarWinComplete(rt::Event&) {
    rewardCore();
    setShown("bullePage03", true);
    showHotspot("ACTfumboLapinPage03");
    swapHotspot("ACTlapinPage03", "ACTlapin2Page03");
    swapHotspot("ACTecureuilPage03", "ACTecureuil2Page03");
    texts("textePage03").gotoAndStop(2);
}
