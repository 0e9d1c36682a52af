#include "stories/story2/page02_272.h"

page02_272::page02_272(rt::Player& player) : Page(player) {
    addFrameScript(1, &page02_272::setUp);
}

void page02_272::gameClips(std::vector<std::string>& clips) {
    for (const Box& box : kBoxes) {
        clips.push_back(box.name);
        clips.push_back(box.inCupboard);
    }
}

void page02_272::setUp() {
    setUpPage(kTextSets);

    cartonRougePlacard = false;
    cartonBleuPlacard = false;
    cartonJaunePlacard = false;
    makeRewardTimer(kRewardDelayMs);
    // The copies in the cupboard start hidden in the artwork.
    useHotspots(kHotspots);

    if (auto placard = clip("placard"))
        placard->addEventListener(rt::EventType::TouchBegin, this, &page02_272::touchplacard);
    // The drop handlers are there from the start; the grab handlers come
    // one box at a time.
    for (const Box& box : kBoxes)
        if (auto b = clip(box.name))
            b->addEventListener(rt::EventType::TouchEnd, this, &page02_272::drop);
    addEventListener(rt::EventType::EnterFrame, this, &page02_272::enterFrameArrowPage02);

    attachHotspots();
}

// --- the cupboard ---

void page02_272::touchplacard(rt::Event&) {
    auto placard = clip("placard");
    if (!placard) return;
    placard->gotoAndStop(kCupboardOpen);
    soundFumboV04::playportePlacard();
    showHotspot("ACTplacardPage02");
    showHotspot("ACTporte2Page02");
    makeAvailable(kBoxes.front());
    // It opens once; later touches on it do nothing.
    placard->removeEventListener(rt::EventType::TouchBegin, this, &page02_272::touchplacard);
}

// --- the boxes ---

std::size_t page02_272::boxOf(const rt::DisplayObject& box) const {
    std::size_t k = 0;
    while (k < kBoxes.size() && box.name() != kBoxes[k].name) ++k;
    return k;
}

void page02_272::makeAvailable(const Box& box) {
    if (auto b = clip(box.name))
        b->addEventListener(rt::EventType::TouchBegin, this, &page02_272::drag);
}

void page02_272::drag(rt::Event& e) {
    auto* box = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
    if (!box) return;
    pickUp(*box, e, kRaisedIndex, kLiftScale, &soundFumboV04::playcarton);
}

void page02_272::drop(rt::Event& e) {
    auto* box = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
    if (!box) return;
    letGo(*box, e);
    // Judged where it is let go, at its own size: over the cupboard it
    // goes in, anywhere else it stays to be picked up again.
    auto zone = child<rt::DisplayObject>("zoneCarton");
    if (!zone || !overlaps(*box, *zone)) return;
    const std::size_t k = boxOf(*box);
    // A box that is not available yet never moved, so it cannot be over the
    // cupboard; one already in is hidden and takes no touch.
    if (k < kBoxes.size()) putAway(k);
}

void page02_272::putAway(std::size_t k) {
    const Box& box = kBoxes[k];
    setShown(box.name, false);
    setShown(box.inCupboard, true);
    this->*box.in = true;
    if (k + 1 < kBoxes.size()) makeAvailable(kBoxes[k + 1]);
    soundFumboV04::playplacard();
}

// --- success ---

void page02_272::enterFrameArrowPage02(rt::Event&) {
    if (!cartonJaunePlacard) return;
    startRewardTimer(&page02_272::timerStarWinComplete);
    if (auto fumbo = clip("fumboPage02")) fumbo->gotoAndStop(kSolvedFrame);
    setShown("mainFumboPage02", false);
    swapHotspot("ACTfumboPage02", "ACTfumbo02Page02");
    showHotspot("ACTcartonPage02");
    texts("textePage02").gotoAndStop(kSolvedFrame);
    removeEventListener(rt::EventType::EnterFrame, this, &page02_272::enterFrameArrowPage02);
}

void page02_272::timerStarWinComplete(rt::Event&) {
    rewardCore();
}
