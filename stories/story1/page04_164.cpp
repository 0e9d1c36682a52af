#include "stories/story1/page04_164.h"

#include <string_view>

page04_164::page04_164(rt::Player& player) : Page(player) {
    addFrameScript(1, &page04_164::setUp);
}

void page04_164::setUp() {
    setUpPage(kTextSets);

    makeRewardTimer(kRewardDelayMs);
    // Hides the second rabbit, the pig and the second Fumbo until the reward.
    useHotspots(kHotspots);
    // The foot's handler comes first in the table, before the others'.
    attachHotspots();
}

// The foot: the one touch of the page's game.
void page04_164::hotspotTouched(const HotspotRow& row) {
    if (std::string_view(row.name) != "ACTpiedCochonPage04") return;
    startRewardTimer(&page04_164::timerStarWinComplete);
}

// The pig is out: stars, the sad rabbit and the cross Fumbo, their
// hotspots in place of the box's, the surprised rabbit's and the calm
// Fumbo's (which stay hidden even if their sound was still playing), the
// text moved on, the arrow. No trace on this page.
void page04_164::timerStarWinComplete(rt::Event&) {
    if (auto s = clip("starWin")) s->gotoAndPlay(2);
    if (auto s = clip("starWin2")) s->gotoAndPlay(2);
    if (auto lapin = clip("lapinPage04")) lapin->gotoAndStop(2);
    soundFumboV04::playstarWin();
    if (auto fumbo = clip("fumboPage04")) fumbo->gotoAndStop(2);
    hideHotspot("ACTboitePage04");
    swapHotspot("ACTlapinPage04", "ACTlapin02Page04");
    showHotspot("ACTcochonPage04");
    swapHotspot("ACTfumboPage04", "ACTfumbo02Page04");
    texts("textePage04").gotoAndStop(2);
    if (auto arrow = clip("next_arrow_indication")) arrow->gotoAndPlay("arrow_indication");
}
