// The six bonus path games on the book's real artwork: every path of every
// game run to its frame E, every reward after its delay, and drops that the
// scenarios cannot aim (two zones at once, the head alone over a zone).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bonus/bonus_games.h"
#include "runtime/player.h"
#include "shell/book.h"
#include "tests/book_unit/book_fixture.h"

namespace fs = std::filesystem;

namespace {

class BonusGames : public book_test::BookFixture {
  protected:
    void SetUp() override {
        BookFixture::open();
        if (HasFatalFailure()) return;
        tap("Bonus");
        ASSERT_NE(game(), nullptr);
    }

    // The game the bonus clip shows.
    BonusPathGame* game() const {
        auto section =
            std::dynamic_pointer_cast<rt::MovieClip>(player->stage().findDescendant("bonusClip"));
        if (!section) return nullptr;
        for (const auto& c : section->children())
            if (auto* g = dynamic_cast<BonusPathGame*>(c.get())) return g;
        return nullptr;
    }
    void open(int n) {
        if (game()->game().number != n) tap(BonusPathGame::goButton(n));
        ASSERT_EQ(game()->game().number, n);
    }
    // Grabs the character by the middle of what the drop tests and lets it
    // go with that point on the centre of zone k.
    void dropOn(int k) {
        BonusPathGame& g = *game();
        rt::DisplayObject& perso = object(g.named("perso"));
        const std::string area = g.game().hitAreaChild ? g.named("ACTperso") : g.named("perso");
        const rt::Point from = object(area).getBounds(nullptr).centre();
        const rt::Point to = object(g.zone(k)).getBounds(nullptr).centre();
        ASSERT_TRUE(perso.visible());
        player->touchBegin(++touch, from);
        player->touchMove(touch, to);
        player->touchEnd(touch, to);
    }
    bool played(const std::string& key) const { return logged("play " + key); }
};

// What each game must do, written out here apart from the code's table:
// its right path, the frame E of each path's run, the run sound and the
// delay D from the arrival seen to the reward.
struct Expected {
    int game;
    int right;
    std::vector<int> frameE;
    const char* runSound;
    double delayMs;
};
const Expected kExpected[] = {
    {1, 2, {150, 117}, "courir", 4000},
    {2, 3, {140, 111, 117}, "courir", 4000},
    {3, 3, {124, 101, 169}, "volTourterelle", 5700},
    {4, 1, {128, 180, 83}, "courir", 4400},
    {5, 1, {150, 128, 56, 116}, "courir", 5100},
    {6, 3, {170, 150, 165, 113}, "courir", 5600},
};

// Every path of every game: the drop on its zone hides the character and
// starts that run alone, with the run sound; the character stays hidden
// until frame E; there a wrong run gives it back at the start (and plays on
// to wait on frame 1 again), the right run stops at the target, which
// shows the arrival.
TEST_F(BonusGames, EveryPathRunsToItsFrameE) {
    for (const Expected& want : kExpected) {
        open(want.game);
        const int paths = int(want.frameE.size());
        ASSERT_EQ(game()->game().paths, paths);
        for (int k = 1; k <= paths; ++k) {
            SCOPED_TRACE("game " + std::to_string(want.game) + " path " + std::to_string(k));
            BonusPathGame& g = *game();
            tap(g.named("reset"));
            log.clear();
            rt::MovieClip& perso = clip(g.named("perso"));
            rt::MovieClip& path = clip(g.chemin(k));
            rt::MovieClip& target = clip(g.named("arriver"));
            const int frameE = want.frameE[k - 1];
            const bool right = k == want.right;

            dropOn(k);
            EXPECT_FALSE(perso.visible());
            EXPECT_EQ(path.currentFrame(), 2);
            EXPECT_TRUE(played(want.runSound));
            EXPECT_EQ(g.persoArriver, right);
            for (int other = 1; other <= paths; ++other) {
                if (other == k) continue;
                EXPECT_EQ(clip(g.chemin(other)).currentFrame(), 1) << "path " << other;
            }

            player->runFrames(frameE - 3);
            EXPECT_EQ(path.currentFrame(), frameE - 1);
            EXPECT_FALSE(perso.visible());
            EXPECT_EQ(target.currentFrame(), 1);

            player->runFrames(1);
            EXPECT_EQ(path.currentFrame(), frameE);
            if (right) {
                EXPECT_FALSE(perso.visible());
                EXPECT_EQ(target.currentFrame(), 2);
                player->runFrames(3);
                EXPECT_EQ(path.currentFrame(), frameE) << "the right run rests at the target";
            } else {
                EXPECT_TRUE(perso.visible());
                EXPECT_EQ(perso.x(), g.game().start.x);
                EXPECT_EQ(perso.y(), g.game().start.y);
                EXPECT_EQ(target.currentFrame(), 1);
                EXPECT_TRUE(path.isPlaying());
                player->runFrames(path.totalFrames() - frameE + 1);
                EXPECT_EQ(path.currentFrame(), 1);
                EXPECT_FALSE(path.isPlaying());
            }
        }
    }
}

// The reward of every game comes D ms after the frame that sees the
// arrival, not a frame earlier.
TEST_F(BonusGames, EveryRewardComesAfterItsDelay) {
    for (const Expected& want : kExpected) {
        open(want.game);
        SCOPED_TRACE("game " + std::to_string(want.game));
        log.clear();
        dropOn(want.right);
        player->runFrames(1);
        const double seen = player->now();
        player->advanceTo(seen + want.delayMs - 1);
        EXPECT_FALSE(played("starWin"));
        player->advanceTo(seen + want.delayMs);
        EXPECT_TRUE(played("starWin"));
        EXPECT_EQ(clip("texteEN").currentFrame(), 2);
    }
}

// A drop whose hit area overlaps two zones starts both runs; one of them
// is the right path, so the game counts as arrived. (Game 1: zone 2 moved
// onto zone 1.)
TEST_F(BonusGames, ADropOnTwoZonesStartsBothRuns) {
    BonusPathGame& g = *game();
    rt::DisplayObject& zone1 = object(g.zone(1));
    rt::DisplayObject& zone2 = object(g.zone(2));
    zone2.setPosition({zone1.x(), zone1.y()});
    dropOn(1);
    EXPECT_EQ(clip(g.chemin(1)).currentFrame(), 2);
    EXPECT_EQ(clip(g.chemin(2)).currentFrame(), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "play courir"), 2);
    EXPECT_TRUE(g.persoArriver);
    // The wrong run (E 150) outlasts the right one (E 117): at the right
    // run's end the character is hidden at the target, then the wrong run's
    // end shows it at the start again.
    player->runFrames(117 - 2);
    EXPECT_EQ(clip(g.named("arriver")).currentFrame(), 2);
    EXPECT_FALSE(object(g.named("perso")).visible());
    player->runFrames(150 - 117);
    EXPECT_TRUE(object(g.named("perso")).visible());
}

// What the drop tests against the zones: games 1, 2 and 5 test their hit
// area child, the lower body, so the head alone over a zone starts no run;
// games 3, 4 and 6 test the whole character, so it does.
TEST_F(BonusGames, TheHeadAloneOverAZone) {
    for (const BonusGameRow& row : kBonusGames) {
        open(row.number);
        SCOPED_TRACE("game " + std::to_string(row.number));
        BonusPathGame& g = *game();
        rt::DisplayObject& perso = object(g.named("perso"));
        const rt::Rect box = perso.getBounds(nullptr);
        const rt::Point head{box.x + box.width / 2, box.y + 4};
        const rt::Point zone = object(g.zone(1)).getBounds(nullptr).centre();
        const rt::Point to{zone.x, zone.y + 30};
        log.clear();
        player->touchBegin(++touch, head);
        player->touchMove(touch, to);
        player->touchEnd(touch, to);
        EXPECT_EQ(clip(g.chemin(1)).currentFrame() == 2, !row.hitAreaChild);
        EXPECT_EQ(perso.visible(), row.hitAreaChild);
        tap(g.named("reset"));
    }
}

}  // namespace
