// The page kit's hotspot table: each row hides on touch and comes back at
// the end of its own sound, unless the clip has retired it meanwhile.
#include <gtest/gtest.h>

#include <array>

#include "pages/hotspots.h"
#include "sound/soundFumboV04.h"
#include "tests/book_unit/book_fixture.h"
#include "tests/test_support.h"

namespace {

using hotspot::kHiddenAtSetUp;
using hotspot::kOnce;

// Four hotspots side by side, 100 px wide: a and b share one sound key.
constexpr std::array<HotspotRow, 4> kRows{{
    {.name = "ACTa", .key = soundFumboV04::carton},
    {.name = "ACTb", .key = soundFumboV04::carton},
    {.name = "ACTc", .key = soundFumboV04::corde, .variation = kHiddenAtSetUp},
    {.name = "ACTd", .key = soundFumboV04::chapeau, .variation = kOnce},
}};

class HotspotTable : public ::testing::Test {
  protected:
    void SetUp() override {
        player = book_test::openBook();
        player->setInputMode(rt::InputMode::TouchPoint);
        owner = std::make_shared<rt::MovieClip>(*player);
        double x = 0;
        for (const HotspotRow& row : kRows) {
            owner->addChild(rt_test::boxClip(*player, row.name, {x, 0, 100, 100}));
            x += 100;
        }
        player->stage().addChild(owner);
        hotspots.use(*owner, kRows);
        hotspots.attach();
    }
    void TearDown() override {
        player->stage().removeChild(*owner);
        owner.reset();
        book_test::closeBook(player);
    }
    // Touches the hotspot at column n (begin and end at once).
    void touch(int n) {
        const rt::Point p{n * 100.0 + 50, 50};
        player->touchBegin(1, p);
        player->touchEnd(1, p);
    }
    bool shown(const char* name) const { return owner->child(name)->visible(); }
    // Book time passes; every sound lasts 1000 ms.
    void wait(double ms) { player->advanceTo(player->now() + ms); }

    std::unique_ptr<rt::Player> player;
    std::shared_ptr<rt::MovieClip> owner;
    Hotspots hotspots;
};

TEST_F(HotspotTable, TwoRowsSharingAKeyEachComeBackAtTheEndOfTheirOwnSound) {
    touch(0);
    EXPECT_FALSE(shown("ACTa"));
    wait(500);
    touch(1);
    EXPECT_FALSE(shown("ACTb"));
    wait(600);  // a's sound has ended, b's plays on
    EXPECT_TRUE(shown("ACTa"));
    EXPECT_FALSE(shown("ACTb"));
    wait(500);
    EXPECT_TRUE(shown("ACTb"));
}

TEST_F(HotspotTable, ARowRetiredWhileItsSoundPlaysStaysHiddenAtItsEnd) {
    EXPECT_FALSE(shown("ACTc"));  // hidden at set-up, not in use
    touch(0);
    hotspots.swap("ACTa", "ACTc");
    EXPECT_TRUE(shown("ACTc"));
    wait(1100);
    EXPECT_FALSE(shown("ACTa"));
    EXPECT_FALSE(hotspots.inUse("ACTa"));
    // Put back in use, it shows and answers touches again.
    hotspots.show("ACTa");
    touch(0);
    EXPECT_FALSE(shown("ACTa"));
    wait(1100);
    EXPECT_TRUE(shown("ACTa"));
}

TEST_F(HotspotTable, ASoundCutByStopAllLeavesItsHotspotHidden) {
    touch(1);
    player->stopAllSounds();
    wait(3000);
    EXPECT_FALSE(shown("ACTb"));
}

TEST_F(HotspotTable, ATouchAreaOnceTouchedIsHiddenForGood) {
    touch(3);
    EXPECT_FALSE(shown("ACTd"));
    wait(1100);
    EXPECT_FALSE(shown("ACTd"));
    hotspots.show("ACTd");  // even shown again by the game, it answers no more
    std::vector<std::string> log;
    player->onLog = [&log](double, const std::string& line) { log.push_back(line); };
    touch(3);
    EXPECT_TRUE(shown("ACTd"));
    for (const std::string& line : log) EXPECT_EQ(line.find("play chapeau"), std::string::npos);
}

}  // namespace
