// Story 2 page 6, vacuuming the floor, on the book's real artwork: the count
// of wiped checkpoints, which the event log cannot show, and the wide trail.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/player.h"
#include "stories/story2/page06_372.h"
#include "tests/book_unit/book_fixture.h"

namespace {

class VacuumingTheFloor : public book_test::PageFixture<page06_372> {
  protected:
    VacuumingTheFloor() : PageFixture({.story = 2, .nexts = 5, .framePerTap = true}) {}

    // Fumbo pressed and led so that his box passes over each of the named
    // checkpoints in turn, one frame on each: centred on it, or as little
    // to the right of that as keeps his box clear of `avoid`.
    void sweep(const std::vector<std::string>& checkpoints, const char* avoid = nullptr) {
        rt::DisplayObject& fumbo = object("fumboPage06");
        rt::Point at = fumbo.getBounds(nullptr).centre();
        player->touchBegin(1, at);
        for (const auto& name : checkpoints) {
            const rt::Rect box = fumbo.getBounds(nullptr);
            const rt::Point target = object(name).getBounds(nullptr).centre();
            double dx = target.x - box.centre().x;
            const double dy = target.y - box.centre().y;
            if (avoid) {
                const rt::Rect away = object(avoid).getBounds(nullptr);
                if (box.x + dx <= away.right() && box.y + dy <= away.bottom() &&
                    box.bottom() + dy >= away.y)
                    dx = away.right() + 1 - box.x;
            }
            at = {at.x + dx, at.y + dy};
            player->touchMove(1, at);
            player->runFrames(1);
        }
        player->touchEnd(1, at);
        player->runFrames(1);
    }
    bool rewarded() const {
        for (const auto& line : log)
            if (line == "trace fleche blanche") return true;
        return false;
    }
};

std::vector<std::string> allBut(const char* left) {
    std::vector<std::string> out;
    for (const auto& c : page06_372::kCheckpoints)
        if (std::string(c.name) != left) out.push_back(c.name);
    return out;
}

// Every checkpoint but 09, twice over: 05 to 08 never count, the others
// once each, and no reward comes however long the page waits.
TEST_F(VacuumingTheFloor, WithoutNineThePageIsNeverSolved) {
    sweep(allBut("page06Collision09"), "page06Collision09");
    sweep(allBut("page06Collision09"), "page06Collision09");
    EXPECT_EQ(page->i, 8);
    for (const char* name :
         {"page06Collision05", "page06Collision06", "page06Collision07", "page06Collision08"})
        EXPECT_TRUE(object(name).visible()) << name;
    player->runFrames(120);
    EXPECT_FALSE(rewarded());
}

// Over everything, 09 first, then all of them twice more: each counts once,
// the count stops at thirteen and the reward runs once.
TEST_F(VacuumingTheFloor, EachCheckpointCountsOnce) {
    std::vector<std::string> order{"page06Collision09"};
    for (int round = 0; round < 2; ++round)
        for (const auto& c : page06_372::kCheckpoints) order.push_back(c.name);
    sweep(order);
    EXPECT_EQ(page->i, 13);
    player->runFrames(60);
    EXPECT_TRUE(rewarded());
    int rewards = 0;
    for (const auto& line : log) rewards += line == "play starWin";
    EXPECT_EQ(rewards, 1);
}

// Fumbo's trail is wide: circles of radius 120, one every 15 units.
TEST_F(VacuumingTheFloor, TheTrailIsWide) {
    const rt::Point p0 = object("fumboPage06").getBounds(nullptr).centre();
    player->touchBegin(1, p0);
    player->touchMove(1, {p0.x - 31, p0.y});
    const auto& circles = page->fumboMaskClip->commands();
    ASSERT_EQ(circles.size(), 2u);
    EXPECT_DOUBLE_EQ(circles[0].box.width, 240);
    EXPECT_NEAR(circles[1].box.centre().x, p0.x - 30, 1e-9);
    player->touchEnd(1, {p0.x - 31, p0.y});
}

}  // namespace
