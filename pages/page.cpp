/*
 * Carries out the steps that pages share. setUpPage stops the clip and picks the texts of the
 * language, useHotspots routes the hotspot hooks to the page's virtual methods, and rewardCore
 * plays the reward. For free drags, pickUp raises and scales an object, and letGo undoes the scale
 * and then has keepInReach move it to where it can be taken again.
 */
#include "pages/page.h"

#include <algorithm>

#include "runtime/stage.h"
#include "sound/soundFumboV04.h"

void Page::setUpPage(std::span<const char* const> textSets, bool touchPoints) {
    stop();
    if (touchPoints) player().setInputMode(rt::InputMode::TouchPoint);
    langueCourante = player().language();
    trace(langueCourante);
    for (const char* base : textSets) texts(base).choose(langueCourante);
}

void Page::useHotspots(std::span<const HotspotRow> rows) {
    // The lambdas capture this; they are kept in hotspots_, a member of the same page, and reach
    // the overrides of the derived page.
    hotspots_.use(*this, rows,
                  {[this](const HotspotRow& row) { hotspotTouched(row); },
                   [this](const HotspotRow& row) { hotspotSoundEnded(row); }});
}

// Has to run before startRewardTimer, which uses timerStarWin without a null test.
void Page::makeRewardTimer(double delayMs) {
    timerStarWin = std::make_shared<rt::Timer>(player(), delayMs, 1);
}

void Page::rewardCore(const RewardCore& how) {
    if (auto s = clip("starWin")) s->gotoAndPlay(2);
    if (auto s = clip("starWin2")) s->gotoAndPlay(2);
    if (how.lastPage)
        soundFumboV04::playfinChapitre();
    else
        soundFumboV04::playstarWin();
    if (how.traceIt) trace(how.traceText);
    if (auto arrow = clip("next_arrow_indication")) arrow->gotoAndPlay("arrow_indication");
}

void Page::boundedDrag(rt::DisplayObject& obj, const rt::Event& e, rt::Rect rect) {
    player().startTouchDrag(obj, e.touchPointID, false, rect);
}

void Page::pickUp(rt::DisplayObject& obj, const rt::Event& e, int index, double scale,
                  void (*sound)()) {
    if (auto* parent = obj.parent())
        parent->setChildIndex(obj, index < 0 ? parent->numChildren() - 1 : index);
    player().startTouchDrag(obj, e.touchPointID, false);
    obj.setScale(scale);
    if (sound) sound();
}

void Page::letGo(rt::DisplayObject& obj, const rt::Event& e, bool traceDrop) {
    player().stopTouchDrag(obj, e.touchPointID);
    if (traceDrop) trace("drop");
    // Back to full size before keepInReach, which measures the box as it will rest.
    obj.setScale(1);
    keepInReach(obj);
}

namespace {

// More than this share of an object's box under a paging button, and it is
// slid out from under it (less leaves enough of it in sight to take).
constexpr double kMostlyHidden = 0.5;

double overlapArea(const rt::Rect& a, const rt::Rect& b) {
    const double w = std::min(a.right(), b.right()) - std::max(a.left(), b.left());
    const double h = std::min(a.bottom(), b.bottom()) - std::max(a.top(), b.top());
    // Both sides must be positive: two negative gaps would otherwise multiply to a positive area.
    return w > 0 && h > 0 ? w * h : 0;
}

}  // namespace

void Page::keepInReach(rt::DisplayObject& obj) {
    rt::Stage* stage = obj.stage();
    rt::DisplayObject* parent = obj.parent();
    if (!stage || !parent) return;
    const rt::Rect box = obj.getBounds(stage);
    const double area = box.width * box.height;
    if (!(area > 0)) return;
    const rt::Rect onStage{0, 0, double(stage->stageWidth()), double(stage->stageHeight())};
    rt::Point move{0, 0};
    if (overlapArea(box, onStage) < area) {
        // On a stage 1024 wide, a box 100 wide at x -30 clamps to 0 and so moves by 30. A box
        // wider than the stage gets an upper limit of 0 and lines up with the left edge.
        move.x = std::clamp(box.x, 0.0, std::max(0.0, onStage.width - box.width)) - box.x;
        move.y = std::clamp(box.y, 0.0, std::max(0.0, onStage.height - box.height)) - box.y;
    }
    rt::Rect moved = box;
    moved.x += move.x;
    moved.y += move.y;
    for (const char* name : kPagingButtons) {
        auto button = player().root()->getChildByName(name);
        if (!button || !button->visible()) continue;
        const rt::Rect b = button->getBounds(stage);
        if (overlapArea(moved, b) > kMostlyHidden * area) {
            move.y += b.top() - moved.bottom();
            // The next button is then tested against the new position.
            moved.y = b.top() - moved.height;
        }
    }
    if (move.x == 0 && move.y == 0) return;
    // The move on the stage, in the parent's coordinates.
    const rt::Matrix toParent = parent->concatenatedMatrix().inverted();
    // Mapping the origin too and subtracting it drops the parent's translation: under a parent
    // scaled by 2, a stage move of 30 becomes 15.
    const rt::Point from = toParent.apply(rt::Point{0, 0}), to = toParent.apply(move);
    obj.setPosition({obj.x() + to.x - from.x, obj.y() + to.y - from.y});
}
