// Story 4 page 5, the shooting stars, on the book's real artwork: where a
// star in the hand lies in the page's stacking and how big it is, where the
// stars start and where a reached zone goes, which the event log alone
// cannot show.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/player.h"
#include "shell/book.h"
#include "stories/story4/page07_672.h"
#include "tests/book_unit/book_fixture.h"

namespace {

// The book from its start to story 4, page 5.
class ShootingStars : public book_test::PageFixture<page07_672> {
  public:
    ShootingStars() : PageFixture({.story = 4, .nexts = 4, .framePerTap = true}) {}

    bool touches(const std::string& a, const std::string& b) {
        return object(a).hitTestObject(object(b));
    }
    // Carries a star by its centre to p and lets go there.
    void carry(const std::string& star, rt::Point p) {
        const int id = ++touch;
        player->touchBegin(id, object(star).getBounds(nullptr).centre());
        player->runFrames(1);
        player->touchMove(id, p);
        player->runFrames(1);
        player->touchEnd(id, p);
        player->runFrames(1);
    }
};

// Neither star touches a zone where it starts (the second one's check runs
// from set-up on, though it is hidden).
TEST_F(ShootingStars, TheStarsStartClearOfBothZones) {
    for (const char* star : page07_672::kShootingStars)
        for (const char* zone : {"zone01Page07", "zone02Page07"})
            EXPECT_FALSE(touches(star, zone)) << star << " on " << zone;
}

// Picked up, a star goes to child index 27, where nothing above it takes a
// touch, at 1.3 times its size, its twinkle stopped; let go short of the
// dreams, it stays there, still enlarged and still, and the next touch there
// takes it again.
void expectOnTopAndLeftWhereLetGo(ShootingStars& t, const char* name) {
    SCOPED_TRACE(name);
    auto& star = t.object(name);
    ASSERT_TRUE(star.visible());
    auto& clip = dynamic_cast<rt::MovieClip&>(star);
    const int id = ++t.touch;
    t.player->touchBegin(id, star.localToGlobal({0, 0}));
    t.player->runFrames(1);
    EXPECT_EQ(t.page->getChildIndex(star), page07_672::kRaisedIndex);
    for (int i = page07_672::kRaisedIndex + 1; i < t.page->numChildren(); ++i)
        EXPECT_FALSE(t.page->getChildAt(i)->mouseEnabled())
            << t.page->getChildAt(i)->name() << " takes touches above the star";
    EXPECT_DOUBLE_EQ(star.scaleX(), page07_672::kLiftScale);
    const int frame = clip.currentFrame();
    const rt::Point left{640, 640};
    t.player->touchMove(id, left);
    t.player->runFrames(1);
    t.player->touchEnd(id, left);
    const rt::Point at{star.x(), star.y()};
    t.player->runFrames(5);
    EXPECT_EQ(clip.currentFrame(), frame);
    EXPECT_DOUBLE_EQ(star.scaleX(), page07_672::kLiftScale);
    EXPECT_DOUBLE_EQ(star.x(), at.x);
    EXPECT_DOUBLE_EQ(star.y(), at.y);
    EXPECT_EQ(t.player->hitTest(star.localToGlobal({0, 0})), &star);
}

TEST_F(ShootingStars, AStarInTheHandIsOnTopOfEverythingThatTakesATouch) {
    expectOnTopAndLeftWhereLetGo(*this, "etoileFilanteAnim01");
    carry("etoileFilanteAnim01", object("ACTlampeBullePage07").getBounds(nullptr).centre());
    expectOnTopAndLeftWhereLetGo(*this, "etoileFilanteAnim02");
}

// A reached zone goes below the picture, out of reach of a star held by its
// very top at the bottom edge of the screen.
TEST_F(ShootingStars, AReachedZoneIsOutOfReach) {
    carry("etoileFilanteAnim01", object("ACTlampeBullePage07").getBounds(nullptr).centre());
    ASSERT_DOUBLE_EQ(object("zone01Page07").y(), page07_672::kZoneAwayY);
    auto& star = object("etoileFilanteAnim02");
    star.setScale(page07_672::kLiftScale);
    const rt::Rect zone = object("zone01Page07").getBounds(nullptr);
    const rt::Rect box = star.getBounds(nullptr);
    const double stageBottom = 800;
    star.setX(star.x() + (zone.x + zone.width / 2) - (box.x + box.width / 2));
    star.setY(star.y() + stageBottom - box.y);
    EXPECT_FALSE(touches("etoileFilanteAnim02", "zone01Page07"));
    player->runFrames(2);
    EXPECT_EQ(object("ACTfumbo3Page07").visible(), false);
    EXPECT_TRUE(star.visible());
}

// A star whose box touches both zones at once counts for the lamp.
TEST_F(ShootingStars, BothZonesAtOnceCountForTheLamp) {
    auto& lamp = object("zone01Page07");
    auto& bear = object("zone02Page07");
    bear.setX(lamp.x() - 40);
    bear.setY(lamp.y());
    auto& star = object("etoileFilanteAnim01");
    const rt::Rect zone = lamp.getBounds(nullptr);
    const rt::Rect box = star.getBounds(nullptr);
    star.setX(star.x() + (zone.x + zone.width / 2 - 20) - (box.x + box.width / 2));
    star.setY(star.y() + (zone.y + zone.height / 2) - (box.y + box.height / 2));
    ASSERT_TRUE(touches("etoileFilanteAnim01", "zone01Page07"));
    ASSERT_TRUE(touches("etoileFilanteAnim01", "zone02Page07"));
    player->runFrames(1);
    EXPECT_FALSE(star.visible());
    EXPECT_TRUE(object("ACTlampeSolPage07").visible());
    EXPECT_FALSE(object("ACToursSolPage07").visible());
    EXPECT_EQ(dynamic_cast<rt::MovieClip&>(object("fumboPage07")).currentFrame(), 2);
    EXPECT_EQ(dynamic_cast<rt::MovieClip&>(object("renardPage07")).currentFrame(), 1);
}

}  // namespace
