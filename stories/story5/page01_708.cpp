/*
 * Plays a drag puzzle in which a piece finds its picture and its drop zone through its own
 * instance name plus a suffix. Set-up records where the pieces stand, then hangs one pair of touch
 * handlers on all of them. A release either retires the piece and raises okPosPage01, or puts the
 * piece back at its recorded home. The enter-frame listener waits for that count to reach the
 * number of pieces, then gives the reward and removes itself.
 */
#include "stories/story5/page01_708.h"

#include <algorithm>

#include "sound/soundFumboV04.h"

page01_708::page01_708(rt::Player& player) : Page(player) {
    addFrameScript(1, &page01_708::setUp);
}

void page01_708::gameClips(std::vector<std::string>& clips) {
    for (const char* piece : kPieces) {
        clips.push_back(piece);
        clips.push_back(std::string(piece) + "Depart");
        clips.push_back(std::string(piece) + "Depart2");
    }
}

int page01_708::pieceIndex(const std::string& name) {
    const auto it = std::find(kPieces.begin(), kPieces.end(), name);
    return it == kPieces.end() ? -1 : static_cast<int>(it - kPieces.begin());
}

void page01_708::setUp() {
    setUpPage(kTextSets);

    useHotspots(kHotspots);
    okPosPage01 = 0;
    dropShadowOffPage01 = rt::DropShadowFilter{0, 0, 0x000000, 0, 0, 0, 0};

    // Homes have to be read before a drag moves a piece. The cast cuts fractions toward zero: a
    // piece standing at x 120.7 goes home to 120.
    for (std::size_t i = 0; i < kPieces.size(); ++i)
        if (auto piece = clip(kPieces[i]))
            posMorceauPetit[i] = {static_cast<int>(piece->x()), static_cast<int>(piece->y())};

    // One pair of handlers serves every piece; the piece is the one the
    // listener sits on.
    for (const char* name : kPieces) {
        if (auto piece = clip(name)) {
            piece->addEventListener(rt::EventType::TouchBegin, this,
                                    &page01_708::glisserPiecePage01);
            piece->addEventListener(rt::EventType::TouchEnd, this, &page01_708::deposePiecePage01);
        }
    }

    addEventListener(rt::EventType::EnterFrame, this, &page01_708::OnEnterFrameFinishPage01);

    attachHotspots();
}

// --- the puzzle ---

void page01_708::glisserPiecePage01(rt::Event& e) {
    auto* piece = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
    if (!piece) return;
    // Raised above everything on the page, it follows the finger at the
    // size of its place.
    pickUp(*piece, e, -1, kLiftScale, &soundFumboV04::playpuzzlePause);
}

void page01_708::deposePiecePage01(rt::Event& e) {
    auto* piece = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
    if (!piece) return;
    const int index = pieceIndex(piece->name());
    auto picture = child<rt::DisplayObject>(piece->name() + "Depart");
    auto zone = child<rt::DisplayObject>(piece->name() + "Depart2");

    // Judged still enlarged, against its own zone only; any overlap counts.
    if (zone && overlaps(*piece, *zone)) {
        ++okPosPage01;
        if (picture) picture->setAlpha(1);
        // The piece stays where it was let go, at its size, but unseen.
        piece->setAlpha(0);
        soundFumboV04::playpuzzlePrend();
        piece->setFilters({dropShadowOffPage01});
        trace("erreur?");
        // The placed piece is only transparent and still on the page. With its listeners gone it
        // cannot be picked up and counted twice, which matters because solved() wants exactly 7.
        piece->removeEventListener(rt::EventType::TouchBegin, this,
                                   &page01_708::glisserPiecePage01);
        piece->removeEventListener(rt::EventType::TouchEnd, this, &page01_708::deposePiecePage01);
        // This branch does not go through letGo, so it ends the drag itself, for the finger that
        // let go.
        player().stopTouchDrag(*piece, e.touchPointID);
    } else {
        // A name outside kPieces gives -1; the test keeps it from indexing the array of homes.
        if (index >= 0) {
            piece->setX(posMorceauPetit[index].xPos);
            piece->setY(posMorceauPetit[index].yPos);
        }
        letGo(*piece, e, false);
    }
}

void page01_708::OnEnterFrameFinishPage01(rt::Event&) {
    if (!solved()) return;
    trace("bravo");
    if (auto fumbo = clip("fumboPage01")) fumbo->gotoAndStop(2);
    swapHotspot("ACTmarteau", "ACTmarteau2");
    texts("textePage01").gotoAndStop(2);
    rewardCore({.traceIt = false});
    // solved() stays true from here on, so a listener left in place would give the reward again on
    // the next frame.
    removeEventListener(rt::EventType::EnterFrame, this, &page01_708::OnEnterFrameFinishPage01);
}
