#include "stories/story1/page02_106.h"

page02_106::page02_106(rt::Player& player) : Page(player) {
    addFrameScript(1, &page02_106::setUp);
}

void page02_106::gameClips(std::vector<std::string>& clips) {
    for (const Stage& stage : kStages) clips.push_back(std::string("objetChapeau.") + stage.object);
}

void page02_106::setUp() {
    setUpPage(kTextSets);

    timerObjet = std::make_shared<rt::Timer>(player(), kFlightMs, 1);
    zone = kTrack;

    // The hat's track, drawn in the page's own coordinates behind everything.
    auto track = std::make_shared<rt::Shape>(player());
    track->beginFill(kTrackColour);
    track->drawRect(zone.x, zone.y, zone.width, zone.height);
    track->endFill();
    addChildAt(track, 0);

    // Hides the objects' hotspots and the happy Fumbo's.
    useHotspots(kHotspots);

    openStage<0>();

    attachHotspots();
}

// --- the stages ---

template <std::size_t S>
void page02_106::openStage() {
    if (auto hat = clip("objetChapeau")) {
        hat->addEventListener(rt::EventType::TouchBegin, this, &page02_106::drag<S>);
        hat->addEventListener(rt::EventType::TouchEnd, this, &page02_106::drop<S>);
    }
    addEventListener(rt::EventType::EnterFrame, this, &page02_106::enterFrameCollision<S>);
}

std::shared_ptr<rt::DisplayObject> page02_106::inHat(const char* object) const {
    auto hat = clip("objetChapeau");
    return hat ? hat->child<rt::DisplayObject>(object) : nullptr;
}

// A touch anywhere on the hat slides its object up and down the track,
// keeping the offset to the finger.
template <std::size_t S>
void page02_106::drag(rt::Event& e) {
    if (auto o = inHat(kStages[S].object)) boundedDrag(*o, e, zone);
}

// Let go, the object stays where the finger left it.
template <std::size_t S>
void page02_106::drop(rt::Event& e) {
    if (auto o = inHat(kStages[S].object)) player().stopTouchDrag(*o, e.touchPointID);
}

// Checked every frame, held by the finger or not: the object touching the
// zone above the hat flies out at once.
template <std::size_t S>
void page02_106::enterFrameCollision(rt::Event&) {
    const Stage& stage = kStages[S];
    auto o = inHat(stage.object);
    auto target = child<rt::DisplayObject>("zonePage02");
    if (!o || !target || !overlaps(*o, *target)) return;

    trace(stage.traceText);
    o->setVisible(false);
    texts("textePage02").nextFrame();
    if (auto air = clip("objetAir")) air->nextFrame();
    if (auto fumbo = clip("fumboPage02")) fumbo->gotoAndStop(2);
    if (auto star = clip("starWin")) star->gotoAndPlay(2);
    soundFumboV04::playtireChapeau();
    timerObjet->addEventListener(rt::EventType::TimerComplete, this,
                                 &page02_106::timerObjetStageEnd<S>);
    timerObjet->start();
    removeEventListener(rt::EventType::EnterFrame, this, &page02_106::enterFrameCollision<S>);
}

void page02_106::stepForward() {
    for (const char* name : {"objetChapeau", "objetTerre", "objetAir"})
        if (auto c = clip(name)) c->nextFrame();
}

// 800 ms after the flight: the object lies on the ground as a hotspot and
// the next one sits in the hat, or, after the last, the page is solved.
template <std::size_t S>
void page02_106::timerObjetStageEnd(rt::Event&) {
    if constexpr (S + 1 < kStages.size()) {
        showHotspot(kStages[S].hotspot);
        stepForward();
        if (auto fumbo = clip("fumboPage02")) fumbo->gotoAndStop(1);
        texts("textePage02").nextFrame();
        if (auto hat = clip("objetChapeau")) {
            hat->removeEventListener(rt::EventType::TouchBegin, this, &page02_106::drag<S>);
            hat->removeEventListener(rt::EventType::TouchEnd, this, &page02_106::drop<S>);
        }
        openStage<S + 1>();
    } else {
        solved();
    }
    timerObjet->removeEventListener(rt::EventType::TimerComplete, this,
                                    &page02_106::timerObjetStageEnd<S>);
}

// The rabbit's stage end is the reward, with no reward timer of its own.
// The happy Fumbo's hotspot comes in; the surprised one's is retired and
// stays hidden even if his sound was still playing. No stage follows: the
// hat's last frame holds no object, so its touches move nothing.
void page02_106::solved() {
    showHotspot(kStages.back().hotspot);
    showHotspot("ACTfumbo02Page02");
    hideHotspot("ACTfumbo01Page02");
    stepForward();
    if (auto fumbo = clip("fumboPage02")) fumbo->gotoAndStop(3);
    texts("textePage02").nextFrame();
    rewardCore();
}
