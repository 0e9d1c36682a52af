#include "stories/story2/page04_319.h"

#include "pages/rubbing.h"

page04_319::page04_319(rt::Player& player) : Page(player) {
    addFrameScript(1, &page04_319::setUp);
}

void page04_319::gameClips(std::vector<std::string>& clips) {
    for (const Checkpoint& c : kCheckpoints) clips.push_back(c.name);
}

void page04_319::setUp() {
    setUpPage(kTextSets);

    setShown("brillance", false);
    setShown("bullePage04", false);

    mouseclickPage01 = 0;
    circleRadiusPage01 = kCircleRadius;
    circleStepPage01 = kCircleStep;

    // The clean door is seen only where the cloth has painted the mask.
    fumboMaskClip = std::make_shared<rt::Shape>(player());
    fumboMaskClip->setName("fumboMaskClip");
    if (auto clean = clip("portePropre")) clean->setMask(fumboMaskClip);
    addChild(fumboMaskClip);

    i = 0;
    makeRewardTimer(kRewardDelayMs);
    timerGoutte = std::make_shared<rt::Timer>(player(), kGoutteDelayMs, 1);
    lastMouseXPage01 = 0;
    lastMouseYPage01 = 0;

    useHotspots(kHotspots);

    if (auto product = clip("ACTproduitPage04"))
        product->addEventListener(rt::EventType::TouchBegin, this,
                                  &page04_319::onTouchTapACTproduitPage04);
    // The cloth can be pressed only once the door is sprayed: its mouse down
    // comes with the first spray.
    if (auto cloth = clip("chiffon")) {
        cloth->addEventListener(rt::EventType::MouseMove, this, &page04_319::onMovefumboMaskPage04);
        cloth->addEventListener(rt::EventType::MouseUp, this, &page04_319::onUpfumboMaskPage04);
    }

    addCheckpointChecks(std::make_index_sequence<kCheckpoints.size()>{});
    // After the nine checkpoint checks, so it sees the count they leave.
    addEventListener(rt::EventType::EnterFrame, this, &page04_319::enterFrameArrowPage04);

    attachHotspots();
}

template <std::size_t... C>
void page04_319::addCheckpointChecks(std::index_sequence<C...>) {
    (addEventListener(rt::EventType::EnterFrame, this, &page04_319::enterFrameCollision<C>), ...);
}

rt::Point page04_319::pointerOnPage(const rt::Event& e) const {
    return globalToLocal({e.stageX, e.stageY});
}

// --- the spray ---

void page04_319::onTouchTapACTproduitPage04(rt::Event&) {
    if (auto jet = clip("jet")) jet->gotoAndPlay(2);
    // A timer already running goes on with its first schedule.
    timerGoutte->addEventListener(rt::EventType::TimerComplete, this,
                                  &page04_319::timerGoutteComplete);
    timerGoutte->start();
    soundFumboV04::playspray();
    if (auto cloth = clip("chiffon"))
        cloth->addEventListener(rt::EventType::MouseDown, this, &page04_319::onDownfumboMaskPage04);
}

void page04_319::timerGoutteComplete(rt::Event&) {
    if (auto dirt = clip("saletes")) dirt->gotoAndStop(2);
}

// --- the cloth ---

void page04_319::onDownfumboMaskPage04(rt::Event& e) {
    auto cloth = clip("chiffon");
    if (!cloth) return;
    trace("down");
    setChildIndex(*cloth, kRaisedIndex);
    startPointerDrag(*cloth);
    mouseclickPage01 = 1;
    const rt::Point p = pointerOnPage(e);
    lastMouseXPage01 = p.x;
    lastMouseYPage01 = p.y;
    // A finger lifted over another clip (the shell's buttons lie above the
    // page) lets go of the cloth as well; otherwise the cloth would stay
    // stuck to the pointer and the next touch would paint a line to it.
    if (auto* s = stage())
        s->addEventListener(rt::EventType::MouseUp, this, &page04_319::onUpfumboMaskPage04);
}

void page04_319::onMovefumboMaskPage04(rt::Event& e) {
    if (mouseclickPage01 != 1) return;
    paintRevealTrail(*fumboMaskClip, lastMouseXPage01, lastMouseYPage01, pointerOnPage(e),
                     circleRadiusPage01, circleStepPage01);
}

void page04_319::onUpfumboMaskPage04(rt::Event&) {
    mouseclickPage01 = 0;
    if (auto cloth = clip("chiffon")) stopPointerDrag(*cloth);
}

template <std::size_t C>
void page04_319::enterFrameCollision(rt::Event&) {
    const Checkpoint& row = kCheckpoints[C];
    auto cloth = clip("chiffon");
    auto checkpoint = clip(row.name);
    // Only the cloth's box counts, not the painted trail.
    if (!cloth || !checkpoint || !overlaps(*cloth, *checkpoint)) return;
    checkpoint->setVisible(false);
    ++i;
    row.wiped.play();
    removeEventListener(rt::EventType::EnterFrame, this, &page04_319::enterFrameCollision<C>);
}

void page04_319::enterFrameArrowPage04(rt::Event&) {
    if (!solved()) return;
    startRewardTimer(&page04_319::timerStarWinComplete);
    removeEventListener(rt::EventType::EnterFrame, this, &page04_319::enterFrameArrowPage04);
    setShown("saletes", false);
    if (auto fumbo = clip("fumboPage04")) fumbo->gotoAndStop(2);
    setShown("brillance", true);
    setShown("bullePage04", true);
    setShown("chiffon", false);
    setShown("ACTproduitPage04", false);
    swapHotspot("ACTfumboPage04", "ACTfumbo2Page04");
    texts("textePage04").gotoAndStop(2);
}

void page04_319::timerStarWinComplete(rt::Event&) {
    rewardCore();
}
