/*
 * Drives a ride from the kControls table: the touched control's row says how groupePage05 moves,
 * which control follows, and what changes in bubbles, sound and text. A row that stops the ride
 * also starts the reward timer, and its completion brings the first control back for another ride.
 */
#include "stories/story3/page05_536.h"

#include <string_view>

page05_536::page05_536(rt::Player& player) : Page(player) {
    addFrameScript(1, &page05_536::setUp);
}

void page05_536::gameClips(std::vector<std::string>& clips) {
    for (const Control& c : kControls) clips.push_back(c.name);
}

void page05_536::setUp() {
    setUpPage(kTextSets);

    makeRewardTimer(kRewardDelayMs);
    // Only the start control is shown; the friends' hotspots are hidden.
    for (const Control& c : kControls)
        if (&c != &kControls.front()) setShown(c.name, false);
    setShown("bulle02Page05", false);
    useHotspots(kHotspots);

    for (const Control& c : kControls)
        if (auto control = clip(c.name))
            control->addEventListener(rt::EventType::TouchBegin, this,
                                      &page05_536::onTouchTapControl);
    attachHotspots();
}

void page05_536::onTouchTapControl(rt::Event& e) {
    const auto* touched = dynamic_cast<const rt::DisplayObject*>(e.currentTarget);
    if (!touched) return;
    for (const Control& c : kControls) {
        // The string_view compares the characters of the names, not their addresses.
        if (touched->name() != std::string_view(c.name)) continue;
        if (auto groupe = clip("groupePage05")) {
            if (c.stops)
                groupe->gotoAndStop(c.groupeFrame);
            else
                groupe->gotoAndPlay(c.groupeFrame);
        }
        setShown(c.name, false);
        if (c.next) setShown(c.next, true);
        // bubblesShown counts only when bubblesChange is set; otherwise both bubbles stay as they
        // are.
        if (c.bubblesChange) {
            setShown("bullePage05", c.bubblesShown);
            setShown("bulle02Page05", c.bubblesShown);
        }
        c.key.play();
        // A textFrame of 0 leaves the text on its current frame.
        if (c.textFrame) texts("textePage05").gotoAndStop(c.textFrame);
        // Every ride that comes to its stop is rewarded.
        if (c.stops) startRewardTimer(&page05_536::timerStarWinComplete);
        return;
    }
}

void page05_536::timerStarWinComplete(rt::Event&) {
    rewardCore({.lastPage = true});
    // A new ride can start.
    setShown(kControls.front().name, true);
}
