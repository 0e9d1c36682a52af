// Story 1 page 3, the rabbit carried to the magic box, on the book's real
// artwork: how it is held and where it is judged, which the event log
// alone cannot show.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "runtime/player.h"
#include "shell/book.h"
#include "stories/story1/page03_136.h"
#include "tests/book_unit/book_fixture.h"

namespace fs = std::filesystem;

namespace {

// The book from its start to story 1, page 3.
class SawingTheBox : public book_test::PageFixture<page03_136> {
  protected:
    SawingTheBox() : PageFixture({.story = 1, .nexts = 2, .framePerTap = true}) {}

    int boxFrame() {
        return std::dynamic_pointer_cast<rt::MovieClip>(page->child("boitePage03"))->currentFrame();
    }
};

// Held, the rabbit is raised above the box and the props, bigger, and
// follows the finger from where it was taken; let go, it is its own size
// again and stays where the finger left it.
TEST_F(SawingTheBox, TheRabbitIsCarriedAndLetGoWhereTheFingerLifts) {
    auto& lapin = object("lapin01Page03");
    const rt::Point home{lapin.x(), lapin.y()};
    const rt::Point grip{home.x, home.y - 100};
    const int id = ++touch;
    player->touchBegin(id, grip);
    player->runFrames(1);
    EXPECT_DOUBLE_EQ(lapin.scaleX(), page03_136::kLiftScale);
    EXPECT_EQ(page->getChildIndex(lapin), page03_136::kCarriedIndex);
    EXPECT_GT(page->getChildIndex(lapin), page->getChildIndex(object("boitePage03")));
    EXPECT_GT(page->getChildIndex(lapin), page->getChildIndex(object("fumboPage03")));
    player->touchMove(id, {grip.x - 60, grip.y + 20});
    player->runFrames(1);
    EXPECT_DOUBLE_EQ(lapin.x(), home.x - 60);
    EXPECT_DOUBLE_EQ(lapin.y(), home.y + 20);
    player->touchEnd(id, {grip.x - 60, grip.y + 20});
    player->runFrames(1);
    EXPECT_DOUBLE_EQ(lapin.scaleX(), 1);
    EXPECT_DOUBLE_EQ(lapin.x(), home.x - 60);
    EXPECT_TRUE(lapin.visible());
    EXPECT_EQ(boxFrame(), 1);
}

// Only where the rabbit is let go counts: carried over the box and let go
// clear of it, it stays out; let go just touching the box's zone, it goes in.
TEST_F(SawingTheBox, TheRabbitGoesInOnlyWhenLetGoOverTheBox) {
    auto& lapin = object("lapin01Page03");
    const auto zone = object("zonePage03").getBounds(nullptr);
    const int id = ++touch;
    const rt::Point grip{lapin.x(), lapin.y() - 100};
    player->touchBegin(id, grip);
    player->runFrames(1);
    // Over the middle of the box, then away beyond its right edge.
    player->touchMove(id, zone.centre());
    player->runFrames(1);
    EXPECT_TRUE(lapin.hitTestObject(object("zonePage03")));
    player->touchMove(id, grip);
    player->touchEnd(id, grip);
    player->runFrames(1);
    ASSERT_FALSE(lapin.hitTestObject(object("zonePage03")));
    EXPECT_EQ(boxFrame(), 1);
    EXPECT_TRUE(lapin.visible());

    // Picked up again and let go with its left edge just inside the zone's
    // right edge (it is judged at its own size).
    const int again = ++touch;
    player->touchBegin(again, grip);
    player->runFrames(1);
    player->touchEnd(again, grip);
    const double leftEdge = lapin.getBounds(nullptr).x;
    const double dx = zone.x + zone.width - 2 - leftEdge;
    const int last = ++touch;
    player->touchBegin(last, grip);
    player->runFrames(1);
    player->touchMove(last, {grip.x + dx, grip.y});
    player->touchEnd(last, {grip.x + dx, grip.y});
    player->runFrames(1);
    EXPECT_EQ(boxFrame(), 2);
    EXPECT_FALSE(lapin.visible());
}

}  // namespace
