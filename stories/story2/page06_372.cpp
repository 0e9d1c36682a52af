#include "stories/story2/page06_372.h"

#include "pages/rubbing.h"

page06_372::page06_372(rt::Player& player) : Page(player) {
    addFrameScript(1, &page06_372::setUp);
}

void page06_372::gameClips(std::vector<std::string>& clips) {
    for (const Checkpoint& c : kCheckpoints) clips.push_back(c.name);
}

void page06_372::setUp() {
    setUpPage(kTextSets);

    mouseclickPage01 = 0;
    circleRadiusPage01 = kCircleRadius;
    circleStepPage01 = kCircleStep;

    // The clean floor is seen only where Fumbo has painted the mask.
    fumboMaskClip = std::make_shared<rt::Shape>(player());
    fumboMaskClip->setName("fumboMaskClip");
    if (auto clean = clip("solPropre")) clean->setMask(fumboMaskClip);
    addChild(fumboMaskClip);

    i = 0;
    makeRewardTimer(kRewardDelayMs);
    lastMouseXPage01 = 0;
    lastMouseYPage01 = 0;

    setShown("fumboContent", false);
    useHotspots(kHotspots);

    if (auto fumbo = clip("fumboPage06")) {
        fumbo->addEventListener(rt::EventType::MouseDown, this, &page06_372::onDownfumboMaskPage06);
        fumbo->addEventListener(rt::EventType::MouseMove, this, &page06_372::onMovefumboMaskPage06);
        fumbo->addEventListener(rt::EventType::MouseUp, this, &page06_372::onUpfumboMaskPage06);
    }

    addCheckpointChecks(false, std::make_index_sequence<kCheckpoints.size()>{});
    // After the checkpoint checks of set-up, so it sees the count they leave.
    addEventListener(rt::EventType::EnterFrame, this, &page06_372::enterFrameArrowPage06);

    attachHotspots();
}

template <std::size_t... C>
void page06_372::addCheckpointChecks(bool later, std::index_sequence<C...>) {
    ((kCheckpoints[C].later == later ? addEventListener(rt::EventType::EnterFrame, this,
                                                        &page06_372::enterFramepage06Collision<C>)
                                     : void()),
     ...);
}

rt::Point page06_372::pointerOnPage(const rt::Event& e) const {
    return globalToLocal({e.stageX, e.stageY});
}

// --- Fumbo and his vacuum cleaner ---

void page06_372::onDownfumboMaskPage06(rt::Event& e) {
    auto fumbo = clip("fumboPage06");
    if (!fumbo) return;
    trace("down");
    setChildIndex(*fumbo, kRaisedIndex);
    startPointerDrag(*fumbo);
    soundFumboV04::playaspirateur();
    mouseclickPage01 = 1;
    const rt::Point p = pointerOnPage(e);
    lastMouseXPage01 = p.x;
    lastMouseYPage01 = p.y;
    // A finger lifted over another clip (the shell's buttons lie above the
    // page) lets go of Fumbo as well; otherwise he would stay stuck to the
    // pointer and the next touch would paint a line to him.
    if (auto* s = stage())
        s->addEventListener(rt::EventType::MouseUp, this, &page06_372::onUpfumboMaskPage06);
}

void page06_372::onMovefumboMaskPage06(rt::Event& e) {
    if (mouseclickPage01 != 1) return;
    texts("textePage06").gotoAndStop(2);
    if (auto bubble = clip("bullePage06")) bubble->gotoAndStop(2);
    paintRevealTrail(*fumboMaskClip, lastMouseXPage01, lastMouseYPage01, pointerOnPage(e),
                     circleRadiusPage01, circleStepPage01);
}

void page06_372::onUpfumboMaskPage06(rt::Event&) {
    mouseclickPage01 = 0;
    if (auto fumbo = clip("fumboPage06")) stopPointerDrag(*fumbo);
}

template <std::size_t C>
void page06_372::enterFramepage06Collision(rt::Event&) {
    const Checkpoint& row = kCheckpoints[C];
    auto fumbo = clip("fumboPage06");
    auto checkpoint = clip(row.name);
    // Only Fumbo's box counts, not the painted trail.
    if (!fumbo || !checkpoint || !overlaps(*fumbo, *checkpoint)) return;
    checkpoint->setVisible(false);
    ++i;
    removeEventListener(rt::EventType::EnterFrame, this, &page06_372::enterFramepage06Collision<C>);
    if (row.opensLater) addCheckpointChecks(true, std::make_index_sequence<kCheckpoints.size()>{});
}

void page06_372::enterFrameArrowPage06(rt::Event&) {
    if (!solved()) return;
    // Nothing changes on the page until the reward.
    startRewardTimer(&page06_372::timerStarWinComplete);
    removeEventListener(rt::EventType::EnterFrame, this, &page06_372::enterFrameArrowPage06);
}

void page06_372::timerStarWinComplete(rt::Event&) {
    setShown("traceSolPage06", false);
    setShown("fumboPage06", false);
    setShown("fumboContent", true);
    showHotspot("ACTfumboPage06");
    if (auto bubble = clip("bullePage06")) bubble->gotoAndStop(3);
    texts("textePage06").gotoAndStop(3);
    rewardCore();
}
