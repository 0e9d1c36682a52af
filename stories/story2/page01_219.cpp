/*
 * Runs the sorting game from the script of frame 1, where setUp resets the count and hides the
 * sorted copies before it attaches the listeners. Touch handlers only pick a toy up and let it go;
 * a separate check per toy, run every frame, decides when it is sorted and raises the shared count
 * i. A last per-frame listener reads i and, once the page is solved, starts the reward timer.
 */
#include "stories/story2/page01_219.h"

#include <utility>

#include "sound/soundFumboV04.h"

page01_219::page01_219(rt::Player& player) : Page(player) {
    addFrameScript(1, &page01_219::setUp);
}

void page01_219::gameClips(std::vector<std::string>& clips) {
    for (const Toy& toy : kToys) {
        clips.push_back(toy.name);
        // legoBleu has a null here, and a std::string must not be built from a null pointer.
        if (toy.sorted) clips.push_back(toy.sorted);
    }
}

void page01_219::setUp() {
    setUpPage(kTextSets);

    i = 0;
    makeRewardTimer(kRewardDelayMs);

    for (const Toy& toy : kToys)
        if (toy.sorted) setShown(toy.sorted, false);
    useHotspots(kHotspots);

    attachToys(std::make_index_sequence<kToys.size()>{});
    // Registered after the sixteen toy checks, so it runs after them in
    // every frame and sees the count they leave.
    addEventListener(rt::EventType::EnterFrame, this, &page01_219::enterFrameArrowPage01);

    attachHotspots();
}

// The comma fold expands from left to right, so the listeners are added in table order: row 0 with
// enterFrameCollision<0>, up to row 15 with enterFrameCollision<15>.
template <std::size_t... T>
void page01_219::attachToys(std::index_sequence<T...>) {
    (attachToy(kToys[T], &page01_219::enterFrameCollision<T>), ...);
}

void page01_219::attachToy(const Toy& toy, void (page01_219::*check)(rt::Event&)) {
    if (auto t = clip(toy.name)) {
        t->addEventListener(rt::EventType::TouchBegin, this, &page01_219::drag);
        t->addEventListener(rt::EventType::TouchEnd, this, &page01_219::drop);
    }
    addEventListener(rt::EventType::EnterFrame, this, check);
}

// --- the toys ---

void page01_219::drag(rt::Event& e) {
    auto* toy = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
    if (!toy) return;
    pickUp(*toy, e, kRaisedIndex, kLiftScale, &soundFumboV04::playpauser);
}

void page01_219::drop(rt::Event& e) {
    auto* toy = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
    if (!toy) return;
    // Where it lies now is for the per-frame checks to judge.
    letGo(*toy, e);
}

template <std::size_t T>
void page01_219::enterFrameCollision(rt::Event&) {
    const Toy& toy = kToys[T];
    auto t = clip(toy.name);
    auto zone = child<rt::DisplayObject>(toy.zone);
    // Only the zone of its own colour: over another box a toy is simply
    // left where it lies.
    if (!t || !zone || !overlaps(*t, *zone)) return;
    sortToy(toy);
    // Each toy counts once; if the check stayed, a toy left over its zone could raise i again in
    // the next frame.
    removeEventListener(rt::EventType::EnterFrame, this, &page01_219::enterFrameCollision<T>);
}

void page01_219::sortToy(const Toy& toy) {
    setShown(toy.name, false);
    if (toy.sorted) setShown(toy.sorted, true);
    ++i;
    soundFumboV04::playcarton();
}

void page01_219::enterFrameArrowPage01(rt::Event&) {
    if (!solved()) return;
    startRewardTimer(&page01_219::timerStarWinComplete);
    if (auto fumbo = clip("fumboPage01")) fumbo->gotoAndStop(2);
    swapHotspot("ACTfumboPage01", "ACTfumbo2Page01");
    texts("textePage01").gotoAndStop(2);
    // Toys sorted after the ninth must not start the reward again.
    removeEventListener(rt::EventType::EnterFrame, this, &page01_219::enterFrameArrowPage01);
}

void page01_219::timerStarWinComplete(rt::Event&) {
    rewardCore();
}
