/*
 * Runs the handing-over game: setUp clears two flags, hides the copies in the hand and attaches
 * the listeners. Touch handlers move an item, while its own per-frame check tests it against
 * Fumbo's zone and sets its flag. The flags are the only link to the success listener, which waits
 * for both, then starts the reward timer and switches the page to its solved state.
 */
#include "stories/story2/page03_297.h"

page03_297::page03_297(rt::Player& player) : Page(player) {
    addFrameScript(1, &page03_297::setUp);
}

void page03_297::gameClips(std::vector<std::string>& clips) {
    for (const Item& item : kItems) {
        clips.push_back(item.name);
        clips.push_back(item.inHand);
    }
}

void page03_297::setUp() {
    setUpPage(kTextSets);

    chiffonMain = false;
    produitMain = false;
    for (const Item& item : kItems) setShown(item.inHand, false);
    useHotspots(kHotspots);
    makeRewardTimer(kRewardDelayMs);

    attachItems(std::make_index_sequence<kItems.size()>{});
    // After the two item checks, so it sees the flags they leave.
    addEventListener(rt::EventType::EnterFrame, this, &page03_297::enterFrameArrowPage03);

    attachHotspots();
}

template <std::size_t... T>
void page03_297::attachItems(std::index_sequence<T...>) {
    (attachItem(kItems[T], &page03_297::enterFrameCollision<T>), ...);
}

void page03_297::attachItem(const Item& item, void (page03_297::*check)(rt::Event&)) {
    if (auto t = clip(item.name)) {
        t->addEventListener(rt::EventType::TouchBegin, this, &page03_297::drag);
        t->addEventListener(rt::EventType::TouchEnd, this, &page03_297::drop);
    }
    // The check listens on the page, not on the item, and is added even if the clip is not found;
    // it then returns early each frame.
    addEventListener(rt::EventType::EnterFrame, this, check);
}

// --- the items ---

void page03_297::drag(rt::Event& e) {
    auto* item = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
    if (!item) return;
    pickUp(*item, e, kRaisedIndex, kLiftScale, &soundFumboV04::playprendProduitChiffond);
}

void page03_297::drop(rt::Event& e) {
    auto* item = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
    if (!item) return;
    // Where it lies now is for the per-frame checks to judge.
    letGo(*item, e);
}

template <std::size_t T>
void page03_297::enterFrameCollision(rt::Event&) {
    const Item& item = kItems[T];
    auto t = clip(item.name);
    auto zone = child<rt::DisplayObject>("zoneFumboPage03");
    if (!t || !zone || !overlaps(*t, *zone)) return;
    setShown(item.name, false);
    setShown(item.inHand, true);
    // The member pointer in the row selects the flag: row 0 sets chiffonMain, row 1 sets
    // produitMain.
    this->*item.inHandFlag = true;
    soundFumboV04::playpauseProduitChiffon();
    removeEventListener(rt::EventType::EnterFrame, this, &page03_297::enterFrameCollision<T>);
}

// --- success ---

void page03_297::enterFrameArrowPage03(rt::Event&) {
    // With only the cloth handed over, produitMain is still false and the wait goes on; if both
    // arrive in one frame, this passes in that same frame.
    if (!chiffonMain || !produitMain) return;
    startRewardTimer(&page03_297::timerStarWinComplete);
    if (auto fumbo = clip("fumboPage03")) fumbo->gotoAndStop(kSolvedFrame);
    swapHotspot("ACTfumboPage03", "ACTfumbo2Page03");
    texts("textePage03").gotoAndStop(kSolvedFrame);
    // The flags stay true, so without this the success steps would run again every frame.
    removeEventListener(rt::EventType::EnterFrame, this, &page03_297::enterFrameArrowPage03);
}

void page03_297::timerStarWinComplete(rt::Event&) {
    rewardCore();
}
