#include "stories/story3/page01_424.h"

#include <string_view>

page01_424::page01_424(rt::Player& player) : Page(player) {
    addFrameScript(1, &page01_424::setUp);
}

void page01_424::setUp() {
    setUpPage(kTextSets);

    fumboTrouver = false;
    lapinTrouver = false;
    ecureuilTrouver = false;
    makeRewardTimer(kRewardDelayMs);
    for (const Hiding& h : kHidings) {
        setShown(h.character, false);
        if (h.bubble) setShown(h.bubble, false);
    }
    // Hides the three laughing twins.
    useHotspots(kHotspots);

    addEventListener(rt::EventType::EnterFrame, this, &page01_424::enterFrameArrowPage01);
    attachHotspots();
}

void page01_424::hotspotTouched(const HotspotRow& row) {
    for (const Hiding& h : kHidings)
        if (std::string_view(row.name) == h.area) find(h);
}

void page01_424::find(const Hiding& hiding) {
    setShown(hiding.character, true);
    if (hiding.bubble) setShown(hiding.bubble, true);
    this->*hiding.found = true;
    // The finding area is already hidden for good; the friend's own
    // hotspot comes in.
    for (const HotspotRow& row : kHotspots)
        if (row.twinOf && std::string_view(row.twinOf) == hiding.area) showHotspot(row.name);
    setShown(hiding.cover, false);
    texts("textePage01").gotoAndStop(fumboTrouver ? kTextFumboFound : kTextFriendFirst);
}

void page01_424::enterFrameArrowPage01(rt::Event&) {
    if (!(fumboTrouver && lapinTrouver && ecureuilTrouver)) return;
    startRewardTimer(&page01_424::timerStarWinComplete);
    removeEventListener(rt::EventType::EnterFrame, this, &page01_424::enterFrameArrowPage01);
}

void page01_424::timerStarWinComplete(rt::Event&) {
    // Stars, sound, trace and arrow; the text stays where the finds left it.
    rewardCore();
}
