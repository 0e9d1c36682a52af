/*
 * Runs the star-joining game as a chain of touch handlers that keeps one star lit at a time. Each
 * handler passes its star, note and successor to joinStar, which hides the touched star and lights
 * the next; a hidden star takes no touches, so visibility alone enforces the order. The last star
 * sets etoileCasserol, which a check run on each frame waits for before it changes the picture and
 * starts the reward timer.
 */
#include "stories/story4/page03_616.h"

#include <iterator>
#include <string>
#include <string_view>

#include "sound/soundFumboV04.h"

namespace {
// The order matters: setUp pairs these names by index with the handlers in kStarTouches, so a star
// added or moved here must be added or moved there too.
constexpr const char* kStars[] = {"etoile01", "etoile02", "etoile03", "etoile04",
                                  "etoile05", "etoile06", "etoile07", "etoile08",
                                  "etoile09", "etoile10", "etoile11"};
}  // namespace

page03_616::page03_616(rt::Player& player) : Page(player) {
    addFrameScript(1, &page03_616::setUp);
}

// Lists by name the children this code looks up, so a clip newly used by a handler belongs here as
// well.
rt::ClassNeeds page03_616::needs() {
    rt::ClassNeeds n;
    for (const char* name :
         {"etoileBrillante01", "traitPage03", "bullePage03", "fumboPage03", "renardPage03",
          "starWin", "starWin2", "next_arrow_indication", "ACTfumboPage03", "ACTrenardPage03",
          "ACTfumbo02Page03", "ACTrenard02Page03"})
        n.children.push_back(name);
    // The stars sit inside the sky clip, hence the dotted path, as in etoileBrillante01.etoile01.
    for (const char* star : kStars) n.children.push_back(std::string("etoileBrillante01.") + star);
    for (const auto& name : TextVariants::names("textePage03")) n.children.push_back(name);
    return n;
}

void page03_616::setUp() {
    setUpPage({"textePage03"});

    etoileCasserol = false;
    // True until the starting star has been touched once; it tells the two touches on etoile09
    // apart.
    etoile09 = true;
    makeRewardTimer(kRewardDelayMs);

    // Only the starting star is lit.
    for (const char* star : kStars) setStarShown(star, std::string_view(star) == "etoile09");
    // The second pair of hotspots stays hidden until the figure is complete.
    setShown("ACTrenard02Page03", false);
    setShown("ACTfumbo02Page03", false);

    using Touch = void (page03_616::*)(rt::Event&);
    static constexpr Touch kStarTouches[] = {
        &page03_616::onTouchTapetoile01, &page03_616::onTouchTapetoile02,
        &page03_616::onTouchTapetoile03, &page03_616::onTouchTapetoile04,
        &page03_616::onTouchTapetoile05, &page03_616::onTouchTapetoile06,
        &page03_616::onTouchTapetoile07, &page03_616::onTouchTapetoile08,
        &page03_616::onTouchTapetoile09, &page03_616::onTouchTapetoile10,
        &page03_616::onTouchTapetoile11,
    };
    // All eleven stars get their listener now, hidden ones included, so lighting a star is enough
    // to make it playable. etoile09 has a single listener for both its touches.
    if (auto sky = clip("etoileBrillante01"))
        for (std::size_t i = 0; i < std::size(kStars); ++i)
            if (auto star = sky->child(kStars[i]))
                star->addEventListener(rt::EventType::TouchBegin, this, kStarTouches[i]);

    addEventListener(rt::EventType::EnterFrame, this, &page03_616::enterFrameArrowPage03);

    struct Hotspot {
        const char* name;
        Touch touch;
    };
    static constexpr Hotspot kHotspots[] = {
        {"ACTfumboPage03", &page03_616::onTouchTapACTfumboPage03},
        {"ACTrenardPage03", &page03_616::onTouchTapACTrenardPage03},
        {"ACTfumbo02Page03", &page03_616::onTouchTapACTfumbo02Page03},
        {"ACTrenard02Page03", &page03_616::onTouchTapACTrenard02Page03},
    };
    for (const Hotspot& h : kHotspots)
        if (auto c = clip(h.name)) c->addEventListener(rt::EventType::TouchBegin, this, h.touch);
}

// --- the stars ---

void page03_616::setStarShown(const char* star, bool shown) const {
    // Looks the star up inside the sky clip rather than on the page; if either is absent, nothing
    // changes.
    if (auto sky = clip("etoileBrillante01"))
        if (auto s = sky->child<rt::DisplayObject>(star)) s->setVisible(shown);
}

// One step of the path. The outline moves on by one frame for each stroke: twelve touches, the
// first without a stroke, advance it eleven frames.
void page03_616::joinStar(const char* touched, void (*note)(), bool stroke, const char* next) {
    note();
    if (stroke)
        if (auto trait = clip("traitPage03")) trait->nextFrame();
    setStarShown(touched, false);
    // A null next ends the path: the touched star goes out and none is lit, so no further touch
    // can draw a stroke.
    if (next) setStarShown(next, true);
}

// The notes run etoile01 to etoile04 three times over the twelve touches.

void page03_616::onTouchTapetoile01(rt::Event&) {
    joinStar("etoile01", &soundFumboV04::playetoile02, true, "etoile02");
}

void page03_616::onTouchTapetoile02(rt::Event&) {
    joinStar("etoile02", &soundFumboV04::playetoile03, true, "etoile03");
}

void page03_616::onTouchTapetoile03(rt::Event&) {
    joinStar("etoile03", &soundFumboV04::playetoile04, true, "etoile04");
    trace("etoile3");
}

void page03_616::onTouchTapetoile04(rt::Event&) {
    joinStar("etoile04", &soundFumboV04::playetoile01, true, "etoile05");
    trace("etoile4");
}

void page03_616::onTouchTapetoile05(rt::Event&) {
    joinStar("etoile05", &soundFumboV04::playetoile02, true, "etoile06");
}

void page03_616::onTouchTapetoile06(rt::Event&) {
    joinStar("etoile06", &soundFumboV04::playetoile03, true, "etoile07");
}

void page03_616::onTouchTapetoile07(rt::Event&) {
    joinStar("etoile07", &soundFumboV04::playetoile04, true, "etoile08");
}

// Lights etoile09 for the second time, by which point its flag is already false.
void page03_616::onTouchTapetoile08(rt::Event&) {
    joinStar("etoile08", &soundFumboV04::playetoile01, true, "etoile09");
}

// etoile09 starts the figure (no stroke yet; the text moves on and the
// bubble goes) and, lit again after etoile08, closes the pan and leads on
// to the handle.
void page03_616::onTouchTapetoile09(rt::Event&) {
    // The first touch of the game comes here and lights etoile01. After etoile01 to etoile08, the
    // tenth touch takes the other branch, draws the ninth stroke and lights etoile10.
    if (etoile09) {
        joinStar("etoile09", &soundFumboV04::playetoile01, false, "etoile01");
        texts("textePage03").gotoAndStop(2);
        setShown("bullePage03", false);
        // Without this the second touch would light etoile01 again and the path would circle
        // without reaching the handle.
        etoile09 = false;
    } else {
        joinStar("etoile09", &soundFumboV04::playetoile02, true, "etoile10");
    }
}

void page03_616::onTouchTapetoile10(rt::Event&) {
    joinStar("etoile10", &soundFumboV04::playetoile03, true, "etoile11");
}

void page03_616::onTouchTapetoile11(rt::Event&) {
    joinStar("etoile11", &soundFumboV04::playetoile04, true, nullptr);
    // Only the flag is set here; the enter-frame check sees it and does the rest.
    etoileCasserol = true;
}

// --- the reward ---

void page03_616::enterFrameArrowPage03(rt::Event&) {
    if (!etoileCasserol) return;
    // The changes below come at completion, together with the timer's start, and do not wait for
    // the reward.
    startRewardTimer(&page03_616::timerStarWinComplete);
    if (auto fumbo = clip("fumboPage03")) fumbo->gotoAndStop(2);
    if (auto renard = clip("renardPage03")) renard->gotoAndStop(2);
    // Each character's two hotspots trade places, so a touch from now on plays the happy voice
    // instead of the surprised one.
    setShown("ACTrenard02Page03", true);
    setShown("ACTfumbo02Page03", true);
    setShown("ACTrenardPage03", false);
    setShown("ACTfumboPage03", false);
    // The bubble was hidden by the first touch on etoile09 and comes back for the ending.
    setShown("bullePage03", true);
    texts("textePage03").gotoAndStop(3);
    // etoileCasserol stays true, so a check left registered would start the timer and repeat these
    // changes on every frame.
    removeEventListener(rt::EventType::EnterFrame, this, &page03_616::enterFrameArrowPage03);
}

// Text, poses and hotspots have already changed by now, which leaves just the shared reward.
void page03_616::timerStarWinComplete(rt::Event&) {
    rewardCore();
}

// --- hotspots ---

void page03_616::onTouchTapACTfumboPage03(rt::Event&) {
    // The touch and its listener work as a pair: both name the same clip, the same stop value and
    // the same listener, and must be changed together. The three pairs below follow the same
    // pattern.
    touchHotspot("ACTfumboPage03", &soundFumboV04::playfumboEtonne, soundFumboV04::stopfumboEtonne,
                 &page03_616::ecoutestopfumboEtonne);
}

void page03_616::ecoutestopfumboEtonne(rt::Event&) {
    hotspotBack("ACTfumboPage03", soundFumboV04::stopfumboEtonne,
                &page03_616::ecoutestopfumboEtonne);
}

void page03_616::onTouchTapACTrenardPage03(rt::Event&) {
    touchHotspot("ACTrenardPage03", &soundFumboV04::playrenardEtonne,
                 soundFumboV04::stoprenardEtonne, &page03_616::ecoutestoprenardEtonne);
}

void page03_616::ecoutestoprenardEtonne(rt::Event&) {
    hotspotBack("ACTrenardPage03", soundFumboV04::stoprenardEtonne,
                &page03_616::ecoutestoprenardEtonne);
}

// This hotspot and the fox's second one are hidden from set-up, so their handlers come into play
// only once the figure is complete.
void page03_616::onTouchTapACTfumbo02Page03(rt::Event&) {
    touchHotspot("ACTfumbo02Page03", &soundFumboV04::playfumboContent,
                 soundFumboV04::stopfumboContent, &page03_616::ecoutestopfumboContent);
}

void page03_616::ecoutestopfumboContent(rt::Event&) {
    hotspotBack("ACTfumbo02Page03", soundFumboV04::stopfumboContent,
                &page03_616::ecoutestopfumboContent);
}

void page03_616::onTouchTapACTrenard02Page03(rt::Event&) {
    touchHotspot("ACTrenard02Page03", &soundFumboV04::playrenardContent,
                 soundFumboV04::stoprenardContent, &page03_616::ecoutestoprenardContent);
}

void page03_616::ecoutestoprenardContent(rt::Event&) {
    hotspotBack("ACTrenard02Page03", soundFumboV04::stoprenardContent,
                &page03_616::ecoutestoprenardContent);
}
