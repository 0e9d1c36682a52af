#include "stories/story1/page02_106.h"

#include "sound/soundFumboV04.h"

page02_106::page02_106(rt::Player& player) : Page(player) {
    addFrameScript(1, &page02_106::setUp);
}

rt::ClassNeeds page02_106::needs() {
    rt::ClassNeeds n;
    n.children = {
        "objetChapeau",          "objetTerre",     "objetAir",         "zonePage02",
        "fumboPage02",           "corde",          "ACTserpentPage02", "ACTbouteillePage02",
        "ACTepeePage02",         "ACTlapinPage02", "ACTcordePage02",   "ACTfumbo01Page02",
        "ACTfumbo02Page02",      "ACTrideaux",     "starWin",          "starWin2",
        "next_arrow_indication", "bullePage02",    "fondHistoire013"};
    for (const auto& name : TextVariants::names("textePage02")) n.children.push_back(name);
    return n;
}

void page02_106::onTouchBegin(const char* name, Handler handler) {
    if (auto c = child<rt::DisplayObject>(name))
        c->addEventListener(rt::EventType::TouchBegin, this, handler);
}

void page02_106::setUp() {
    setUpPage({"textePage02"});

    timerObjet = std::make_shared<rt::Timer>(player(), kFlightMs, 1);
    zone = rt::Rect{-50, -500, 1, 450};

    // The hat's track, drawn in the page's own coordinates behind everything.
    auto track = std::make_shared<rt::Shape>(player());
    track->beginFill(0x864B5F);
    track->drawRect(zone.x, zone.y, zone.width, zone.height);
    track->endFill();
    addChildAt(track, 0);

    for (const char* hidden : {"ACTserpentPage02", "ACTbouteillePage02", "ACTepeePage02",
                               "ACTlapinPage02", "ACTfumbo02Page02"})
        setShown(hidden, false);

    openStage(&page02_106::dragserpent01, &page02_106::dropserpent01,
              &page02_106::enterFrameCollisionserpent01);

    onTouchBegin("ACTserpentPage02", &page02_106::onTouchTapACTserpentPage02);
    onTouchBegin("ACTbouteillePage02", &page02_106::onTouchTapACTbouteillePage02);
    onTouchBegin("ACTepeePage02", &page02_106::onTouchTapACTepeePage02);
    onTouchBegin("ACTlapinPage02", &page02_106::onTouchTapACTlapinPage02);
    onTouchBegin("ACTcordePage02", &page02_106::onTouchTapACTcordePage02);
    onTouchBegin("ACTfumbo01Page02", &page02_106::onTouchTapACTfumbo01Page02);
    onTouchBegin("ACTfumbo02Page02", &page02_106::onTouchTapACTfumbo02Page02);
    onTouchBegin("ACTrideaux", &page02_106::onTouchTapACTrideaux);
}

// --- the stages' shared steps ---

void page02_106::openStage(Handler drag, Handler drop, Handler check) {
    if (auto hat = clip("objetChapeau")) {
        hat->addEventListener(rt::EventType::TouchBegin, this, drag);
        hat->addEventListener(rt::EventType::TouchEnd, this, drop);
    }
    addEventListener(rt::EventType::EnterFrame, this, check);
}

void page02_106::closeStage(Handler drag, Handler drop) {
    if (auto hat = clip("objetChapeau")) {
        hat->removeEventListener(rt::EventType::TouchBegin, this, drag);
        hat->removeEventListener(rt::EventType::TouchEnd, this, drop);
    }
}

std::shared_ptr<rt::DisplayObject> page02_106::inHat(const char* object) const {
    auto hat = clip("objetChapeau");
    return hat ? hat->child<rt::DisplayObject>(object) : nullptr;
}

// A touch anywhere on the hat slides its object up and down the track,
// keeping the offset to the finger.
void page02_106::dragInHat(const char* object, const rt::Event& e) {
    if (auto o = inHat(object)) boundedDrag(*o, e, zone);
}

// Let go, the object stays where the finger left it.
void page02_106::dropInHat(const char* object, const rt::Event& e) {
    if (auto o = inHat(object)) player().stopTouchDrag(*o, e.touchPointID);
}

// Checked every frame, held by the finger or not: the object touching the
// zone above the hat flies out at once.
void page02_106::flight(const char* object, const char* traceText, Handler check, Handler end) {
    auto o = inHat(object);
    auto target = child<rt::DisplayObject>("zonePage02");
    if (!o || !target || !overlaps(*o, *target)) return;

    trace(traceText);
    o->setVisible(false);
    texts("textePage02").nextFrame();
    if (auto air = clip("objetAir")) air->nextFrame();
    if (auto fumbo = clip("fumboPage02")) fumbo->gotoAndStop(2);
    if (auto star = clip("starWin")) star->gotoAndPlay(2);
    soundFumboV04::playtireChapeau();
    timerObjet->addEventListener(rt::EventType::TimerComplete, this, end);
    timerObjet->start();
    removeEventListener(rt::EventType::EnterFrame, this, check);
}

void page02_106::stepForward() {
    for (const char* name : {"objetChapeau", "objetTerre", "objetAir"})
        if (auto c = clip(name)) c->nextFrame();
}

void page02_106::stageEnd(const char* hotspot, Handler end) {
    setShown(hotspot, true);
    stepForward();
    if (auto fumbo = clip("fumboPage02")) fumbo->gotoAndStop(1);
    texts("textePage02").nextFrame();
    timerObjet->removeEventListener(rt::EventType::TimerComplete, this, end);
}

// --- stage 1: the snake ---

void page02_106::dragserpent01(rt::Event& e) {
    dragInHat("serpent01", e);
}

void page02_106::dropserpent01(rt::Event& e) {
    dropInHat("serpent01", e);
}

void page02_106::enterFrameCollisionserpent01(rt::Event&) {
    flight("serpent01", "hit serpent", &page02_106::enterFrameCollisionserpent01,
           &page02_106::timerObjetSerpent);
}

void page02_106::timerObjetSerpent(rt::Event&) {
    stageEnd("ACTserpentPage02", &page02_106::timerObjetSerpent);
    closeStage(&page02_106::dragserpent01, &page02_106::dropserpent01);
    openStage(&page02_106::dragbouteille01, &page02_106::dropbouteille01,
              &page02_106::enterFrameCollisionbouteille01);
}

// --- stage 2: the bottle ---

void page02_106::dragbouteille01(rt::Event& e) {
    dragInHat("bouteille01", e);
}

void page02_106::dropbouteille01(rt::Event& e) {
    dropInHat("bouteille01", e);
}

void page02_106::enterFrameCollisionbouteille01(rt::Event&) {
    flight("bouteille01", "hit bouteille", &page02_106::enterFrameCollisionbouteille01,
           &page02_106::timerObjetbouteille);
}

void page02_106::timerObjetbouteille(rt::Event&) {
    stageEnd("ACTbouteillePage02", &page02_106::timerObjetbouteille);
    closeStage(&page02_106::dragbouteille01, &page02_106::dropbouteille01);
    openStage(&page02_106::dragepee01, &page02_106::dropepee01,
              &page02_106::enterFrameCollisionepee01);
}

// --- stage 3: the sword ---

void page02_106::dragepee01(rt::Event& e) {
    dragInHat("epee01", e);
}

void page02_106::dropepee01(rt::Event& e) {
    dropInHat("epee01", e);
}

void page02_106::enterFrameCollisionepee01(rt::Event&) {
    flight("epee01", "hit epee", &page02_106::enterFrameCollisionepee01,
           &page02_106::timerObjetepee);
}

void page02_106::timerObjetepee(rt::Event&) {
    stageEnd("ACTepeePage02", &page02_106::timerObjetepee);
    closeStage(&page02_106::dragepee01, &page02_106::dropepee01);
    openStage(&page02_106::draglapin01Page02, &page02_106::droplapin01Page02,
              &page02_106::enterFrameCollisionlapin01Page02);
}

// --- stage 4: the cuddly rabbit, and the reward ---

void page02_106::draglapin01Page02(rt::Event& e) {
    dragInHat("lapin01Page02", e);
}

void page02_106::droplapin01Page02(rt::Event& e) {
    dropInHat("lapin01Page02", e);
}

void page02_106::enterFrameCollisionlapin01Page02(rt::Event&) {
    flight("lapin01Page02", "hit doudou", &page02_106::enterFrameCollisionlapin01Page02,
           &page02_106::timerObjetlapin01Page02);
}

// The rabbit's stage end is the reward, 800 ms after its flight. No stage
// follows: the hat's last frame holds no object, so its touches move nothing.
void page02_106::timerObjetlapin01Page02(rt::Event&) {
    setShown("ACTlapinPage02", true);
    setShown("ACTfumbo02Page02", true);
    setShown("ACTfumbo01Page02", false);
    stepForward();
    if (auto fumbo = clip("fumboPage02")) fumbo->gotoAndStop(3);
    texts("textePage02").nextFrame();
    rewardCore();
    timerObjet->removeEventListener(rt::EventType::TimerComplete, this,
                                    &page02_106::timerObjetlapin01Page02);
}

// --- hotspots ---

// An object on the ground plays its little animation from frame 2.
void page02_106::playOnGround(const char* object) {
    if (auto terre = clip("objetTerre"))
        if (auto a = terre->child(object)) a->gotoAndPlay(2);
}

void page02_106::onTouchTapACTserpentPage02(rt::Event&) {
    playOnGround("serpent02");
    touchHotspot("ACTserpentPage02", &soundFumboV04::playserpent, soundFumboV04::stopserpent,
                 &page02_106::ecoutestopserpent);
}

void page02_106::ecoutestopserpent(rt::Event&) {
    hotspotBack("ACTserpentPage02", soundFumboV04::stopserpent, &page02_106::ecoutestopserpent);
}

void page02_106::onTouchTapACTbouteillePage02(rt::Event&) {
    playOnGround("bouteille02");
    touchHotspot("ACTbouteillePage02", &soundFumboV04::playbouteille, soundFumboV04::stopbouteille,
                 &page02_106::ecoutestopbouteille);
}

void page02_106::ecoutestopbouteille(rt::Event&) {
    hotspotBack("ACTbouteillePage02", soundFumboV04::stopbouteille,
                &page02_106::ecoutestopbouteille);
}

void page02_106::onTouchTapACTepeePage02(rt::Event&) {
    playOnGround("epee02");
    touchHotspot("ACTepeePage02", &soundFumboV04::playepee, soundFumboV04::stopepee,
                 &page02_106::ecoutestopepee);
}

void page02_106::ecoutestopepee(rt::Event&) {
    hotspotBack("ACTepeePage02", soundFumboV04::stopepee, &page02_106::ecoutestopepee);
}

void page02_106::onTouchTapACTlapinPage02(rt::Event&) {
    playOnGround("lapin02");
    touchHotspot("ACTlapinPage02", &soundFumboV04::playlapinContent,
                 soundFumboV04::stoplapinContent, &page02_106::ecoutestoplapin);
}

void page02_106::ecoutestoplapin(rt::Event&) {
    hotspotBack("ACTlapinPage02", soundFumboV04::stoplapinContent, &page02_106::ecoutestoplapin);
}

void page02_106::onTouchTapACTcordePage02(rt::Event&) {
    touchHotspot("ACTcordePage02", &soundFumboV04::playcorde, soundFumboV04::stopcorde,
                 &page02_106::ecoutestopcorde, "corde");
}

void page02_106::ecoutestopcorde(rt::Event&) {
    hotspotBack("ACTcordePage02", soundFumboV04::stopcorde, &page02_106::ecoutestopcorde);
}

void page02_106::onTouchTapACTfumbo01Page02(rt::Event&) {
    trace("touch fumbo01");
    touchHotspot("ACTfumbo01Page02", &soundFumboV04::playfumboEtonne,
                 soundFumboV04::stopfumboEtonne, &page02_106::ecoutestopfumbo01);
}

void page02_106::ecoutestopfumbo01(rt::Event&) {
    hotspotBack("ACTfumbo01Page02", soundFumboV04::stopfumboEtonne, &page02_106::ecoutestopfumbo01);
}

void page02_106::onTouchTapACTfumbo02Page02(rt::Event&) {
    trace("touch fumbo02");
    touchHotspot("ACTfumbo02Page02", &soundFumboV04::playfumboContent,
                 soundFumboV04::stopfumboContent, &page02_106::ecoutestopfumbo02);
}

void page02_106::ecoutestopfumbo02(rt::Event&) {
    hotspotBack("ACTfumbo02Page02", soundFumboV04::stopfumboContent,
                &page02_106::ecoutestopfumbo02);
}

void page02_106::onTouchTapACTrideaux(rt::Event&) {
    touchHotspot("ACTrideaux", &soundFumboV04::playrideauxImmobile,
                 soundFumboV04::stoprideauxImmobile, &page02_106::ecoutestoprideauxImmobile);
}

void page02_106::ecoutestoprideauxImmobile(rt::Event&) {
    hotspotBack("ACTrideaux", soundFumboV04::stoprideauxImmobile,
                &page02_106::ecoutestoprideauxImmobile);
}
