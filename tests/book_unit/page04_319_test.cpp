// Story 2 page 4, cleaning the door, on the book's real artwork: the trail
// the cloth paints into the reveal mask, which the event log cannot show.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/player.h"
#include "stories/story2/page04_319.h"
#include "tests/book_unit/book_fixture.h"

namespace {

class CleaningTheDoor : public book_test::PageFixture<page04_319> {
  protected:
    CleaningTheDoor() : PageFixture({.story = 2, .nexts = 3, .framePerTap = true}) {}
    // The page with the cleaning product taken.
    void SetUp() override {
        PageFixture::SetUp();
        if (HasFatalFailure()) return;
        tap("ACTproduitPage04");
        ASSERT_NE(page->fumboMaskClip, nullptr);
    }

    const std::vector<rt::Shape::Command>& circles() const {
        return page->fumboMaskClip->commands();
    }
};

// Pressed at the cloth's centre and moved right by 10, then to 47 units
// from the press: three circles of radius 25, 15 apart from the press point;
// the 2 units left over count towards the next circle, which comes 13 units
// further on.
TEST_F(CleaningTheDoor, TheTrailPaintsAWholeStepAtATime) {
    const rt::Point p0 = book_test::object(*player, "chiffon").getBounds(nullptr).centre();
    player->touchBegin(1, p0);
    EXPECT_EQ(page->mouseclickPage01, 1);
    EXPECT_TRUE(circles().empty());
    player->touchMove(1, {p0.x + 10, p0.y});
    EXPECT_TRUE(circles().empty());
    player->touchMove(1, {p0.x + 47, p0.y});
    ASSERT_EQ(circles().size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const rt::Rect box = circles()[k].box;
        EXPECT_EQ(circles()[k].kind, rt::Shape::Command::Kind::Circle);
        EXPECT_DOUBLE_EQ(box.width, 2 * page04_319::kCircleRadius);
        EXPECT_NEAR(box.centre().x, p0.x + 15 * (k + 1), 1e-9);
        EXPECT_NEAR(box.centre().y, p0.y, 1e-9);
    }
    EXPECT_NEAR(page->lastMouseXPage01, p0.x + 45, 1e-9);
    player->touchMove(1, {p0.x + 59, p0.y});
    EXPECT_EQ(circles().size(), 3u);
    player->touchMove(1, {p0.x + 60, p0.y});
    ASSERT_EQ(circles().size(), 4u);
    EXPECT_NEAR(circles()[3].box.centre().x, p0.x + 60, 1e-9);
    player->touchEnd(1, {p0.x + 60, p0.y});
    EXPECT_EQ(page->mouseclickPage01, 0);
}

// Let go, moves paint nothing; pressed again far away, the trail goes on
// from the new press point, with nothing painted between the two.
TEST_F(CleaningTheDoor, PressedAgainTheTrailStartsWhereTheFingerIs) {
    const rt::Point p0 = book_test::object(*player, "chiffon").getBounds(nullptr).centre();
    player->touchBegin(1, p0);
    player->touchMove(1, {p0.x - 300, p0.y - 200});
    player->touchEnd(1, {p0.x - 300, p0.y - 200});
    const std::size_t painted = circles().size();
    ASSERT_GT(painted, 0u);
    player->mouseMove({p0.x - 310, p0.y - 200});
    player->mouseMove({p0.x - 400, p0.y - 200});
    EXPECT_EQ(circles().size(), painted);

    const rt::Point p1 = book_test::object(*player, "chiffon").getBounds(nullptr).centre();
    player->touchBegin(2, p1);
    EXPECT_EQ(circles().size(), painted);
    player->touchMove(2, {p1.x, p1.y + 16});
    ASSERT_EQ(circles().size(), painted + 1);
    EXPECT_NEAR(circles().back().box.centre().x, p1.x, 1e-9);
    EXPECT_NEAR(circles().back().box.centre().y, p1.y + 15, 1e-9);
    player->touchEnd(2, {p1.x, p1.y + 16});
}

}  // namespace
