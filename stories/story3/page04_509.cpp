/*
 * Runs the pushing game from the kPushes table: a touch looks up its row, plays the friend's
 * swing, hides that area and shows the next. Some rows also set a flag, which two enter-frame
 * listeners poll to change the text and start the reward.
 */
#include "stories/story3/page04_509.h"

#include <string_view>

#include "sound/soundFumboV04.h"

page04_509::page04_509(rt::Player& player) : Page(player) {
    addFrameScript(1, &page04_509::setUp);
}

void page04_509::gameClips(std::vector<std::string>& clips) {
    for (const Push& p : kPushes) clips.push_back(p.area);
}

void page04_509::setUp() {
    setUpPage(kTextSets);

    lapinBalance = false;
    lapinLoop = false;
    ecureuilLoop = false;
    fumboLoop = false;
    makeRewardTimer(kRewardDelayMs);
    // Only the rabbit's first push area stays shown.
    for (const Push& p : kPushes)
        if (&p != &kPushes.front()) setShown(p.area, false);
    for (const char* area : kUnusedAreas) setShown(area, false);

    for (const Push& p : kPushes)
        if (auto a = clip(p.area))
            a->addEventListener(rt::EventType::TouchBegin, this, &page04_509::onTouchTapPush);
    addEventListener(rt::EventType::EnterFrame, this, &page04_509::enterFrameArrowPage04);
    addEventListener(rt::EventType::EnterFrame, this, &page04_509::enterFrameArrow02Page04);
}

void page04_509::onTouchTapPush(rt::Event& e) {
    // currentTarget is the push area the listener was added to, even when the touch lands on
    // something inside it.
    const auto* area = dynamic_cast<const rt::DisplayObject*>(e.currentTarget);
    if (!area) return;
    for (const Push& p : kPushes) {
        if (area->name() != std::string_view(p.area)) continue;
        if (auto c = clip(p.character)) c->gotoAndPlay(p.from);
        setShown(p.area, false);
        setShown(p.next, true);
        // Pushes 4, 5 and 6 set the three loop flags, so the reward condition first holds after
        // push 6.
        if (p.flag) this->*p.flag = true;
        soundFumboV04::playbalancoire();
        return;
    }
}

void page04_509::enterFrameArrow02Page04(rt::Event&) {
    if (!lapinBalance) return;
    texts("textePage04").gotoAndStop(kTextPushed);
    // lapinBalance stays true, so a listener left in place would put the text back to frame 2 on
    // each frame, even after kTextAllBig.
    removeEventListener(rt::EventType::EnterFrame, this, &page04_509::enterFrameArrow02Page04);
}

void page04_509::enterFrameArrowPage04(rt::Event&) {
    if (!(lapinLoop && ecureuilLoop && fumboLoop)) return;
    startRewardTimer(&page04_509::timerStarWinComplete);
    texts("textePage04").gotoAndStop(kTextAllBig);
    removeEventListener(rt::EventType::EnterFrame, this, &page04_509::enterFrameArrowPage04);
}

void page04_509::timerStarWinComplete(rt::Event&) {
    rewardCore();
}
