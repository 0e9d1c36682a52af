// Story 5 page 4, boarding the rocket, on the book's real artwork: a friend
// raised to its fixed child index must never end up under something that
// takes input, wherever it is let go, or it could never board.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/player.h"
#include "stories/story5/page04_798.h"
#include "tests/book_unit/book_fixture.h"

namespace {

class Boarding : public book_test::PageFixture<page04_798> {
  protected:
    Boarding() : PageFixture({.story = 5, .nexts = 3, .framePerTap = true}) {}

    // True when a touch at p reaches obj or something inside it.
    bool reaches(rt::Point p, const rt::DisplayObject& obj) const {
        for (const rt::DisplayObject* o = player->hitTest(p); o; o = o->parent())
            if (o == &obj) return true;
        return false;
    }
};

TEST_F(Boarding, NothingAboveTheRaisedIndexTakesInput) {
    // Whatever stands above the index a friend is raised to lies over it
    // while it is carried and after it is let go.
    const auto& kids = page->children();
    ASSERT_GT(static_cast<int>(kids.size()), page04_798::kRaisedIndex);
    for (std::size_t i = page04_798::kRaisedIndex + 1; i < kids.size(); ++i)
        EXPECT_FALSE(kids[i]->mouseEnabled() && kids[i]->isInteractive())
            << "child " << i << " \"" << kids[i]->name() << "\" takes input";
    for (const auto& f : page04_798::kFriends)
        EXPECT_LE(page->getChildIndex(object(f.name)), page04_798::kRaisedIndex) << f.name;
}

TEST_F(Boarding, AFriendLetGoAnywhereBesideTheRocketIsPickedUpAgainThere) {
    // Fumbo carried by a point of his body across the page, beside the
    // rocket (over it he would board) and away from the paging buttons.
    rt::DisplayObject& fumbo = object("fumboPage04");
    const rt::Rect prev = object("prevBtn").getBounds(nullptr);
    const rt::Rect next = object("nextBtn").getBounds(nullptr);
    rt::Point grab = fumbo.localToGlobal({0, -120});
    for (double y = 40; y <= 780; y += 60) {
        for (double x = 40; x <= 660; x += 60) {
            const rt::Point to{x, y};
            if (prev.contains(to) || next.contains(to)) continue;
            const int id = ++touch;
            player->touchBegin(id, grab);
            player->runFrames(1);
            player->touchMove(id, to);
            player->touchEnd(id, to);
            player->runFrames(1);
            ASSERT_TRUE(fumbo.visible()) << "boarded from " << x << "," << y;
            EXPECT_EQ(page->getChildIndex(fumbo), page04_798::kRaisedIndex);
            EXPECT_TRUE(reaches(to, fumbo)) << "let go at " << x << "," << y;
            grab = to;
        }
    }
    EXPECT_FALSE(page->fumboDansFusee);
}

TEST_F(Boarding, StartingPlacesAndFumbosTouchArea) {
    // The overlap test ignores visibility: a friend touching the hidden
    // zone at entry would board at its first release wherever it lay.
    const rt::DisplayObject& zone = object("zoneFuseePage04");
    for (const auto& f : page04_798::kFriends)
        EXPECT_FALSE(object(f.name).hitTestObject(zone)) << f.name;
    // Fumbo's touch area has no handler on this page: a touch there is
    // Fumbo's own.
    const rt::Point inArea = object("ACTfumboPage04").getBounds(nullptr).centre();
    EXPECT_TRUE(reaches(inArea, object("fumboPage04")));
}

}  // namespace
