// Story 1 page 1, the curtain rope, on the book's real artwork: where the
// rope may go on its track and what is left of the page once it is turned,
// which the event log alone cannot show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/player.h"
#include "shell/book.h"
#include "stories/story1/page01_70.h"
#include "tests/book_unit/book_fixture.h"

namespace fs = std::filesystem;

namespace {

// The book from its start to story 1, page 1.
class CurtainRope : public book_test::PageFixture<page01_70> {
  protected:
    CurtainRope() : PageFixture({.story = 1, .freshLog = true}) {}
};

// The rope hangs from (1100, 210) and its tassel is under (1100, 290). Its
// track is the anchor's position, 1 wide and 340 high: the rope keeps its
// offset to the finger, keeps its x and stops at either end.
TEST_F(CurtainRope, RopeFollowsTheFingerAlongItsTrackOnly) {
    rt::DisplayObject& corde = object("corde");
    ASSERT_EQ(corde.x(), 1100);
    ASSERT_EQ(corde.y(), 210);
    const int id = ++touch;
    player->touchBegin(id, {1100, 290});
    EXPECT_TRUE(logged("play corde"));
    EXPECT_EQ(corde.y(), 210) << "a touch alone does not move the rope";

    struct Step {
        rt::Point finger;
        double y;
    };
    // The first move starts the drag where the finger is: the rope does
    // not jump to it, and from then on it keeps that offset (90) to the
    // finger, within the track.
    const Step steps[] = {{{1100, 300}, 210}, {{1100, 350}, 260},  {{1180, 420}, 330},
                          {{900, 420}, 330},  {{1100, 1200}, 550}, {{1100, 560}, 470},
                          {{1100, 500}, 410}, {{1100, -400}, 210}, {{1100, 310}, 220},
                          {{1100, 330}, 240}};
    for (const Step& s : steps) {
        player->touchMove(id, s.finger);
        player->runFrames(1);
        EXPECT_GE(corde.x(), 1100) << s.finger.x << "," << s.finger.y;
        EXPECT_LE(corde.x(), 1101) << s.finger.x << "," << s.finger.y;
        EXPECT_DOUBLE_EQ(corde.y(), s.y) << s.finger.x << "," << s.finger.y;
    }
    // Let go, it stays where the finger left it.
    player->touchEnd(id, {1100, 330});
    player->runFrames(60);
    EXPECT_DOUBLE_EQ(corde.y(), 240);
}

// The page turned while its reward is pending: the page goes, and with it
// its timer, its per-frame checks and its listeners; nothing of it runs on.
TEST_F(CurtainRope, TurnedPageTakesItsRegistrationsAlong) {
    const std::size_t timersBefore = player->liveTimers();
    const int id = ++touch;
    player->touchBegin(id, {1100, 290});
    player->touchMove(id, {1100, 300});
    player->touchMove(id, {1100, 600});
    player->touchEnd(id, {1100, 600});
    player->runFrames(1);
    ASSERT_TRUE(page->rideauOuvert);
    ASSERT_TRUE(page->timerStarWin->running());
    // Only the book holds the page from here on.
    const std::weak_ptr<page01_70> turned = std::exchange(page, nullptr);
    tap("nextBtn");
    player->runFrames(1);
    EXPECT_TRUE(turned.expired());
    EXPECT_LE(player->liveTimers(), timersBefore);
    log.clear();
    player->advanceTo(player->now() + 3000);
    EXPECT_FALSE(logged("play starWin"));
    EXPECT_FALSE(logged("trace fleche blanche"));
}

}  // namespace
