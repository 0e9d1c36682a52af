/*
 * Wires three touch zones to three clips and checks those clips on each frame until all of them
 * stand on kDressedFrame. setUp runs as the script of frame 1 and leaves the EnterFrame listener
 * running. Touches only step the clips, and the listener reads their frames back, so no flag or
 * counter is kept beside them. Once the check holds, the listener starts the reward timer, changes
 * the picture and removes itself; timerStarWinComplete then gives the reward.
 */
#include "stories/story5/page03_777.h"

page03_777::page03_777(rt::Player& player) : Page(player) {
    addFrameScript(1, &page03_777::setUp);
}

void page03_777::gameClips(std::vector<std::string>& clips) {
    for (const Piece& p : kPieces) {
        clips.push_back(p.zone);
        clips.push_back(p.piece);
    }
}

void page03_777::setUp() {
    setUpPage(kTextSets);

    makeRewardTimer(kRewardDelayMs);

    setShown("fumboPage03", false);
    setShown("bullePage03", false);
    useHotspots(kHotspots);

    if (auto z = clip("zoneTetePage03"))
        z->addEventListener(rt::EventType::TouchBegin, this, &page03_777::onTouchTapzoneTetePage03);
    if (auto z = clip("zoneBrasPage03"))
        z->addEventListener(rt::EventType::TouchBegin, this, &page03_777::onTouchTapzoneBrasPage03);
    if (auto z = clip("zonePiedPage03"))
        z->addEventListener(rt::EventType::TouchBegin, this, &page03_777::onTouchTapzonePiedPage03);

    addEventListener(rt::EventType::EnterFrame, this, &page03_777::enterFrameArrowPage03);

    attachHotspots();
}

// --- the dressing ---

void page03_777::dress(const Piece& piece) {
    piece.key.play();
    if (auto p = clip(piece.piece)) p->nextFrame();
}

void page03_777::onTouchTapzoneTetePage03(rt::Event&) {
    dress(kPieces[0]);
}

void page03_777::onTouchTapzoneBrasPage03(rt::Event&) {
    dress(kPieces[1]);
}

void page03_777::onTouchTapzonePiedPage03(rt::Event&) {
    dress(kPieces[2]);
}

// A piece that cannot be found counts as not dressed, so it holds the reward back rather than
// giving it early. Frames 7, 7 and 6 give false; 7, 7 and 7 give true.
bool page03_777::dressed() const {
    for (const Piece& p : kPieces) {
        auto piece = clip(p.piece);
        if (!piece || piece->currentFrame() != kDressedFrame) return false;
    }
    return true;
}

void page03_777::enterFrameArrowPage03(rt::Event&) {
    if (!dressed()) return;
    startRewardTimer(&page03_777::timerStarWinComplete);
    setShown("fumboPage03", true);
    showHotspot("ACTfumboPage03");
    for (const Piece& p : kPieces) setShown(p.piece, false);
    setShown("cadrePage03", false);
    // Hidden, the zones take no further touch.
    for (const Piece& p : kPieces) setShown(p.zone, false);
    setShown("bullePage03", true);
    texts("textePage03").gotoAndStop(2);
    // Makes the ending happen once: left in place, the handler would start the reward timer again
    // on each later frame that passes the check.
    removeEventListener(rt::EventType::EnterFrame, this, &page03_777::enterFrameArrowPage03);
}

void page03_777::timerStarWinComplete(rt::Event&) {
    rewardCore();
}
