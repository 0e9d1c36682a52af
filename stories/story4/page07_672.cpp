#include "stories/story4/page07_672.h"

page07_672::page07_672(rt::Player& player) : Page(player) {
    addFrameScript(1, &page07_672::setUp);
}

void page07_672::gameClips(std::vector<std::string>& clips) {
    for (const Wish& w : kWishes)
        for (const char* name : {w.object, w.zone, w.bulle, w.dreamer}) clips.push_back(name);
    clips.insert(clips.end(), kShootingStars.begin(), kShootingStars.end());
    clips.insert(clips.end(), kSpareStars.begin(), kSpareStars.end());
}

void page07_672::setUp() {
    setUpPage(kTextSets);

    etoileFini = false;
    makeRewardTimer(kRewardDelayMs);
    setShown("etoileFilanteAnim02", false);
    for (const char* spare : kSpareStars) setShown(spare, false);
    useHotspots(kHotspots);

    if (auto star = clip("etoileFilanteAnim01"))
        star->addEventListener(rt::EventType::TouchBegin, this,
                               &page07_672::dragetoileFilanteAnim01);
    addEventListener(rt::EventType::EnterFrame, this, &page07_672::enterFrameCollision);
    // The second star's check runs from set-up on, while that star is still
    // hidden: its place at set-up touches no zone.
    if (auto star = clip("etoileFilanteAnim02"))
        star->addEventListener(rt::EventType::TouchBegin, this,
                               &page07_672::dragetoileFilanteAnim02);
    addEventListener(rt::EventType::EnterFrame, this, &page07_672::enterFrameCollision02);
    // Registered after both landing checks, so it runs after them within a
    // frame: the timer starts in the very frame of the second landing.
    addEventListener(rt::EventType::EnterFrame, this, &page07_672::enterFrameArrowPage07);

    attachHotspots();
}

// --- the shooting stars ---

void page07_672::dragetoileFilanteAnim01(rt::Event& e) {
    pickUpStar(e);
}

void page07_672::dragetoileFilanteAnim02(rt::Event& e) {
    pickUpStar(e);
}

// No touch-end: let go, the star stays where it was left, enlarged and
// still, and can be picked up again.
void page07_672::pickUpStar(rt::Event& e) {
    auto* star = dynamic_cast<rt::MovieClip*>(e.currentTarget);
    if (!star) return;
    pickUp(*star, e, kRaisedIndex, kLiftScale);
    star->stop();
    soundFumboV04::playetoileFilante();
}

const page07_672::Wish* page07_672::reached(const char* star) const {
    auto s = child<rt::DisplayObject>(star);
    if (!s) return nullptr;
    for (const Wish& w : kWishes)
        if (auto zone = child<rt::DisplayObject>(w.zone); zone && overlaps(*s, *zone)) return &w;
    return nullptr;
}

void page07_672::land(const char* star, const Wish& wish) {
    trace(wish.trace);
    if (auto object = clip(wish.object)) object->gotoAndPlay(2);
    swapHotspot(wish.inDream, wish.onGround);
    swapHotspot(wish.dreamerWas, wish.dreamerNow);
    setShown(star, false);
    soundFumboV04::playtombe();
    if (auto dreamer = clip(wish.dreamer)) dreamer->gotoAndStop(2);
    if (auto bulle = clip(wish.bulle)) bulle->gotoAndStop(kGrantedBubble);
    texts("textePage07").gotoAndStop(wish.text);
}

void page07_672::enterFrameCollision(rt::Event&) {
    const Wish* wish = reached("etoileFilanteAnim01");
    if (!wish) return;
    land("etoileFilanteAnim01", *wish);
    if (auto zone = clip(wish->zone)) zone->setY(kZoneAwayY);
    setShown("etoileFilanteAnim02", true);
    removeEventListener(rt::EventType::EnterFrame, this, &page07_672::enterFrameCollision);
}

// Both friends show their glad pose; only the bubble of the object reached
// last stays, and the text tells of that object.
void page07_672::enterFrameCollision02(rt::Event&) {
    const Wish* wish = reached("etoileFilanteAnim02");
    if (!wish) return;
    const Wish& other = wish == &kWishes[0] ? kWishes[1] : kWishes[0];
    land("etoileFilanteAnim02", *wish);
    showHotspot(wish->granted);
    if (auto dreamer = clip(other.dreamer)) dreamer->gotoAndStop(2);
    if (auto bulle = clip(other.bulle)) bulle->gotoAndStop(kGrantedBubble);
    setShown(other.bulle, false);
    if (auto zone = clip(other.zone)) zone->setY(kZoneBackY);
    if (auto zone = clip(wish->zone)) zone->setY(kZoneAwayY);
    etoileFini = true;
    removeEventListener(rt::EventType::EnterFrame, this, &page07_672::enterFrameCollision02);
}

// --- the reward ---

void page07_672::enterFrameArrowPage07(rt::Event&) {
    if (!etoileFini) return;
    startRewardTimer(&page07_672::timerStarWinComplete);
    removeEventListener(rt::EventType::EnterFrame, this, &page07_672::enterFrameArrowPage07);
}

void page07_672::timerStarWinComplete(rt::Event&) {
    rewardCore({.lastPage = true});
    for (const Wish& w : kWishes) {
        if (auto dreamer = clip(w.dreamer)) dreamer->gotoAndStop(kLastPose);
        setShown(w.bulle, true);
        if (auto bulle = clip(w.bulle)) bulle->gotoAndStop(kGrantedBubble);
        hideHotspot(w.onGround);
        setShown(w.object, false);
    }
    texts("textePage07").gotoAndStop(kClosingText);
}
