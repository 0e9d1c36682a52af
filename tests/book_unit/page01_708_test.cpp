// Story 5 page 1, the rocket puzzle, on the book's real artwork: how a drop
// is judged at the edge of a zone and what a placed piece becomes, which the
// event log alone cannot show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/player.h"
#include "shell/book.h"
#include "stories/story5/page01_708.h"
#include "tests/book_unit/book_fixture.h"

namespace fs = std::filesystem;

namespace {

// The book from its start to story 5, page 1.
class RocketPuzzle : public book_test::PageFixture<page01_708> {
  protected:
    RocketPuzzle() : PageFixture({.story = 5, .freshLog = true}) {}

    // Lifts a piece by its registration point and lets it go with that
    // point at `to` (stage coordinates; the page lies at the origin).
    void drop(const std::string& piece, rt::Point to) {
        const int id = ++touch;
        player->touchBegin(id, object(piece).localToGlobal({0, 0}));
        player->runFrames(1);
        player->touchMove(id, to);
        player->touchEnd(id, to);
    }
};

// Lifted and let go where it lies, at the size of its place, no piece is
// taken: every one has to be carried to the rocket.
TEST_F(RocketPuzzle, NoPieceIsTakenWhereItLies) {
    for (std::size_t i = 0; i < page01_708::kPieces.size(); ++i) {
        const std::string name = page01_708::kPieces[i];
        auto& piece = object(name);
        const rt::Point home{piece.x(), piece.y()};
        drop(name, piece.localToGlobal({0, 0}));
        EXPECT_EQ(piece.x(), home.x) << name;
        EXPECT_EQ(piece.y(), home.y) << name;
        EXPECT_EQ(piece.scaleX(), 1) << name;
        EXPECT_EQ(piece.alpha(), 1) << name;
    }
    EXPECT_EQ(page->okPosPage01, 0);
    EXPECT_FALSE(logged("play puzzlePrend"));
}

// The enlarged box of the piece against its own zone's box: a drop is taken
// when the boxes touch by the least amount, and refused a pixel short, on
// each side; a neighbour's zone never counts.
TEST_F(RocketPuzzle, ADropIsJudgedByTheEnlargedBoxAgainstItsOwnZone) {
    struct Case {
        const char* piece;
        const char* zone;  // the zone aimed at
        int dx, dy;        // the side of the zone the piece comes from (0: its centre)
        double gap;        // between the boxes: > 0 apart, < 0 overlapping
        bool placed;
    };
    const Case cases[] = {
        {"morceauPetit01", "morceauPetit01Depart2", 1, 0, -1, true},
        {"morceauPetit01", "morceauPetit01Depart2", 1, 0, 1, false},
        {"morceauPetit02", "morceauPetit02Depart2", -1, 0, -1, true},
        {"morceauPetit02", "morceauPetit02Depart2", -1, 0, 1, false},
        {"morceauPetit06", "morceauPetit06Depart2", 0, 1, -1, true},
        {"morceauPetit06", "morceauPetit06Depart2", 0, 1, 1, false},
        {"morceauPetit07", "morceauPetit07Depart2", 0, -1, -1, true},
        {"morceauPetit07", "morceauPetit07Depart2", 0, -1, 1, false},
        {"morceauPetit04", "morceauPetit05Depart2", 0, 0, 0, false},
        {"morceauPetit05", "morceauPetit04Depart2", 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        reopen();
        auto& piece = object(c.piece);
        const rt::Point home{piece.x(), piece.y()};
        const rt::Rect zone = object(c.zone).getBounds(nullptr);
        const rt::Rect atRest = piece.getBounds(nullptr);
        const double halfW = atRest.width * page01_708::kLiftScale / 2;
        const double halfH = atRest.height * page01_708::kLiftScale / 2;
        rt::Point to = zone.centre();
        if (c.dx > 0) to.x = zone.right() + halfW + c.gap;
        if (c.dx < 0) to.x = zone.x - halfW - c.gap;
        if (c.dy > 0) to.y = zone.bottom() + halfH + c.gap;
        if (c.dy < 0) to.y = zone.y - halfH - c.gap;
        drop(c.piece, to);

        const std::string what =
            std::string(c.piece) + " at " + std::to_string(to.x) + "," + std::to_string(to.y);
        EXPECT_EQ(page->okPosPage01, c.placed ? 1 : 0) << what;
        EXPECT_EQ(logged("play puzzlePrend"), c.placed) << what;
        EXPECT_EQ(logged("trace erreur?"), c.placed) << what;
        if (c.placed) {
            EXPECT_NEAR(piece.x(), to.x, 1e-6) << what;
            EXPECT_NEAR(piece.y(), to.y, 1e-6) << what;
        } else {
            EXPECT_EQ(piece.x(), home.x) << what;
            EXPECT_EQ(piece.y(), home.y) << what;
            EXPECT_EQ(piece.scaleX(), 1) << what;
            EXPECT_EQ(piece.scaleY(), 1) << what;
        }
    }
}

TEST_F(RocketPuzzle, APlacedPieceStaysUnseenAtItsSizeAndCannotBeLiftedAgain) {
    auto& piece = object("morceauPetit03");
    auto& picture = object("morceauPetit03Depart");
    piece.setFilters({rt::DropShadowFilter{}});
    const double faint = picture.alpha();
    EXPECT_LT(faint, 1);
    const rt::Point spot = object("morceauPetit03Depart2").getBounds(nullptr).centre();
    drop("morceauPetit03", {spot.x + 6, spot.y - 4});

    EXPECT_EQ(page->okPosPage01, 1);
    EXPECT_EQ(picture.alpha(), 1);
    EXPECT_EQ(piece.alpha(), 0);
    EXPECT_TRUE(piece.visible());
    EXPECT_EQ(piece.scaleX(), page01_708::kLiftScale);
    EXPECT_EQ(piece.scaleY(), page01_708::kLiftScale);
    EXPECT_NEAR(piece.x(), spot.x + 6, 1e-6);
    EXPECT_NEAR(piece.y(), spot.y - 4, 1e-6);
    // Its own shadow is replaced by one that draws nothing.
    ASSERT_EQ(piece.filters().size(), 1u);
    EXPECT_EQ(piece.filters()[0], (rt::DropShadowFilter{0, 0, 0, 0, 0, 0, 0}));
    EXPECT_FALSE(piece.hasEventListener(rt::EventType::TouchBegin, page.get(),
                                        &page01_708::glisserPiecePage01));
    EXPECT_FALSE(piece.hasEventListener(rt::EventType::TouchEnd, page.get(),
                                        &page01_708::deposePiecePage01));
    // It lies above the other artwork and takes the touch, to no effect.
    const rt::Point on = piece.getBounds(nullptr).centre();
    EXPECT_EQ(player->hitTest(on), &piece);
    log.clear();
    drop("morceauPetit03", {1000, 300});
    EXPECT_FALSE(logged("play puzzlePause"));
    EXPECT_NEAR(piece.x(), spot.x + 6, 1e-6);
    EXPECT_EQ(page->okPosPage01, 1);
    // The other pieces' pictures are untouched.
    EXPECT_EQ(object("morceauPetit02Depart").alpha(), faint);
}

// A lifted piece is raised above every other clip of the page and shown at
// the size of its place.
TEST_F(RocketPuzzle, ALiftedPieceIsOnTopAndEnlarged) {
    auto& piece = object("morceauPetit06");
    const int id = ++touch;
    player->touchBegin(id, piece.localToGlobal({0, 0}));
    EXPECT_EQ(page->getChildIndex(piece), page->numChildren() - 1);
    EXPECT_EQ(piece.scaleX(), page01_708::kLiftScale);
    EXPECT_TRUE(logged("play puzzlePause"));
    const rt::Rect place = object("morceauPetit06Depart").getBounds(nullptr);
    EXPECT_NEAR(piece.getBounds(nullptr).width, place.width, 0.5);
    EXPECT_NEAR(piece.getBounds(nullptr).height, place.height, 0.5);
    player->touchEnd(id, piece.localToGlobal({0, 0}));
    EXPECT_EQ(piece.scaleX(), 1);
}

}  // namespace
