/*
 * Drives the root clip's screens from frame scripts: frame 1 registers the listeners and polls the
 * logo, then control jumps to the menu, and each story frame hands its row of kStories to
 * enterStory. The page buttons come back through thin handlers to pageNext and pagePrevious with
 * that same row; these move the story's clip and counter together and return to the menu past
 * either end. The promotion object is created on a menu visit, so the other screens test it for
 * null first. Taps take a separate path that moves the touch pad clip to the touch or pointer.
 */
#include "shell/main_timeline.h"

#include "pages/refs_x.h"
#include "shell/option_panel.h"
#include "sound/soundFumboV04.h"

namespace {
constexpr double kFieldOfView = 100.925968;
const rt::Point kProjectionCentre{275, 200};
}  // namespace

// One story's paging: its clip, counter, page count and handlers.
struct MainTimeline::Story {
    // Must equal the frame whose script enters this story: paging compares it with currentFrame()
    // and ignores the press when they differ.
    int frame;
    const char* clip;
    // A pointer to member, so one paging routine can step five separate counters.
    int MainTimeline::*counter;
    int pages;
    void (MainTimeline::*next)(rt::Event&);
    void (MainTimeline::*previous)(rt::Event&);
    bool tilt;  // story 3 arms the tilting game of its page 2
};

// Rows are picked by position in the frame scripts and button handlers, index 0 being story 1, so
// their order must not change.
const MainTimeline::Story MainTimeline::kStories[5] = {
    {21, "histoire001Clip", &MainTimeline::i, 6, &MainTimeline::onTouchTapNextBtn,
     &MainTimeline::onTouchTapprevBtn, false},
    {31, "histoire002Clip", &MainTimeline::i02, 7, &MainTimeline::onTouchTapNextBtn02,
     &MainTimeline::onTouchTapprevBtn02, false},
    {41, "histoire003Clip", &MainTimeline::i03, 5, &MainTimeline::onTouchTapNextBtn03,
     &MainTimeline::onTouchTapprevBtn03, true},
    {51, "histoire004Clip", &MainTimeline::i04, 5, &MainTimeline::onTouchTapNextBtn04,
     &MainTimeline::onTouchTapprevBtn04, false},
    {61, "histoire005Clip", &MainTimeline::i05, 5, &MainTimeline::onTouchTapNextBtn05,
     &MainTimeline::onTouchTapprevBtn05, false},
};

MainTimeline::MainTimeline(rt::Player& player) : MovieClip(player) {
    addFrameScript(1, &MainTimeline::frame1);
    addFrameScript(11, &MainTimeline::frame11);
    addFrameScript(21, &MainTimeline::frame21);
    addFrameScript(31, &MainTimeline::frame31);
    addFrameScript(41, &MainTimeline::frame41);
    addFrameScript(51, &MainTimeline::frame51);
    addFrameScript(61, &MainTimeline::frame61);
    addFrameScript(71, &MainTimeline::frame71);
}

rt::ClassNeeds MainTimeline::needs() {
    return {{"logoClip", "touchPad", "mainMenuClip", "option", "optionClip", "moreApps",
             "histoire001Clip", "histoire002Clip", "histoire003Clip", "histoire004Clip",
             "histoire005Clip", "nextBtn", "prevBtn", "bonusClip"},
            {"mainMenu", "histoire001", "histoire002", "histoire003", "histoire004", "histoire005"},
            71};
}

// --- start-up and logo ---

void MainTimeline::frame1() {
    rt::Player& p = player();
    p.stage().scaleMode = rt::Stage::ScaleMode::ExactFit;
    p.setInputMode(rt::InputMode::TouchPoint);
    p.application().addEventListener(rt::EventType::Deactivate, this,
                                     &MainTimeline::handleDeactivate);
    quitClick = false;
    p.application().addEventListener(rt::EventType::KeyDown, this, &MainTimeline::handleKeys);
    quitClip.reset();
    stop();
    addEventListener(rt::EventType::EnterFrame, this, &MainTimeline::onLogoEnterFrame);
    curPt = {0, 0};
    touchUtilise = false;
    mouseUtilise = false;
    addEventListener(rt::EventType::TouchTap, this, &MainTimeline::onBeginTouchPad);
    addEventListener(rt::EventType::Click, this, &MainTimeline::onClickTouchPad);
    setPerspectiveProjection({kFieldOfView, kProjectionCentre});
}

// Polls the logo clip on every frame; while the clip is absent or its label is not yet stop_logo,
// it simply waits. Removing the listener at the end stops the polling, so later frames do not
// restart the intro.
void MainTimeline::onLogoEnterFrame(rt::Event&) {
    auto logo = child("logoClip");
    if (!logo || logo->currentLabel() != "stop_logo") return;
    gotoAndStop("mainMenu");
    soundFumboV04::playintro();
    removeEventListener(rt::EventType::EnterFrame, this, &MainTimeline::onLogoEnterFrame);
}

void MainTimeline::handleDeactivate(rt::Event&) {
    player().stopAllSounds();
}

// --- screens ---

void MainTimeline::frame11() {
    stop();
    if (auto panel = child<rt::DisplayObject>("optionClip")) panel->setY(optionClip_58::kClosedY);
    if (auto more = child<rt::DisplayObject>("moreApps")) more->setVisible(false);
    // Made on the first visit and kept, while setUpMenu runs again on each return to the menu.
    if (!promotion) promotion = std::make_shared<StorePromotion>(*this);
    promotion->setUpMenu();
    if (auto button = child<rt::DisplayObject>("option"))
        button->addEventListener(rt::EventType::Click, this, &MainTimeline::onClickOption2);
}

void MainTimeline::enterStory(const Story& story) {
    // Leaving by the page buttons leaves the counter at 0 or at pages + 1; entry puts it back to
    // page 1.
    this->*story.counter = 1;
    if (auto next = child("nextBtn"))
        next->addEventListener(rt::EventType::Click, this, story.next);
    if (auto prev = child("prevBtn"))
        prev->addEventListener(rt::EventType::Click, this, story.previous);
    if (promotion) promotion->setBannerVisible(false);
}

void MainTimeline::frame21() {
    enterStory(kStories[0]);
    stop();
}
void MainTimeline::frame31() {
    enterStory(kStories[1]);
}
void MainTimeline::frame41() {
    enterStory(kStories[2]);
}
void MainTimeline::frame51() {
    enterStory(kStories[3]);
}
void MainTimeline::frame61() {
    enterStory(kStories[4]);
}
void MainTimeline::frame71() {
    if (promotion) promotion->setBannerVisible(false);
}

// --- paging ---

void MainTimeline::pageNext(const Story& story) {
    // Buttons may outlive a story frame; only the shown story's pair acts.
    if (currentFrame() != story.frame) return;
    soundFumboV04::playonglets();
    if (auto clip = child(story.clip)) clip->nextFrame();
    this->*story.counter += 1;
    // Story 1 has 6 pages: pressing next on page 6 makes the counter 7, and 7 > 6 opens the menu.
    if (this->*story.counter > story.pages) gotoAndStop("mainMenu");
    afterPaging(story, true);
}

void MainTimeline::pagePrevious(const Story& story) {
    if (currentFrame() != story.frame) return;
    soundFumboV04::playonglets();
    if (auto clip = child(story.clip)) clip->prevFrame();
    this->*story.counter -= 1;
    // Going back from page 1 gives 0, so the menu lies before the first page as well as after the
    // last.
    if (this->*story.counter < 1) gotoAndStop("mainMenu");
    afterPaging(story, false);
}

// Clears shakeIt04 on arriving at page 2 and sets it on leaving that page in either direction.
// Forward, 1 to 2 clears it and 2 to 3 sets it; backward, 3 to 2 clears it and 2 to 1 sets it.
// Other counts, such as 6 or 0 on the way to the menu, leave it as it was.
void MainTimeline::afterPaging(const Story& story, bool forward) {
    if (!story.tilt) return;
    const int page = this->*story.counter;
    if (forward) {
        if (page == 3) RefsX::shakeIt04 = true;
        if (page == 2) RefsX::shakeIt04 = false;
    } else {
        if (page == 2) RefsX::shakeIt04 = false;
        if (page == 1) RefsX::shakeIt04 = true;
    }
}

void MainTimeline::onTouchTapNextBtn(rt::Event&) {
    pageNext(kStories[0]);
}
void MainTimeline::onTouchTapprevBtn(rt::Event&) {
    pagePrevious(kStories[0]);
}
void MainTimeline::onTouchTapNextBtn02(rt::Event&) {
    pageNext(kStories[1]);
}
void MainTimeline::onTouchTapprevBtn02(rt::Event&) {
    pagePrevious(kStories[1]);
}
void MainTimeline::onTouchTapNextBtn03(rt::Event&) {
    pageNext(kStories[2]);
}
void MainTimeline::onTouchTapprevBtn03(rt::Event&) {
    pagePrevious(kStories[2]);
}
void MainTimeline::onTouchTapNextBtn04(rt::Event&) {
    pageNext(kStories[3]);
}
void MainTimeline::onTouchTapprevBtn04(rt::Event&) {
    pagePrevious(kStories[3]);
}
void MainTimeline::onTouchTapNextBtn05(rt::Event&) {
    pageNext(kStories[4]);
}
void MainTimeline::onTouchTapprevBtn05(rt::Event&) {
    pagePrevious(kStories[4]);
}

// --- touch feedback ---

void MainTimeline::onBeginTouchPad(rt::Event& e) {
    curPt = {e.stageX, e.stageY};
    touchUtilise = true;
    onClickBeginTouchPad();
}

void MainTimeline::onClickTouchPad(rt::Event&) {
    mouseUtilise = true;
    onClickBeginTouchPad();
    trace("mouse fonction");
}

// A touch uses curPt, stored just before by onBeginTouchPad; a click asks the player for the
// pointer. globalToLocal converts either one to this clip's coordinates, in which the pad is
// placed.
void MainTimeline::onClickBeginTouchPad() {
    auto pad = child("touchPad");
    if (touchUtilise) {
        trace("touch");
        if (pad) {
            pad->setPosition(globalToLocal(curPt));
            pad->gotoAndPlay(2);
        }
    } else if (mouseUtilise) {
        trace("mouse sorti");
        if (pad) {
            pad->setPosition(globalToLocal(player().pointer()));
            pad->gotoAndPlay(2);
        }
    }
    // Reset even when there is no pad: a touch flag left set would send the next click down the
    // touch branch, to the old curPt.
    touchUtilise = false;
    mouseUtilise = false;
}
