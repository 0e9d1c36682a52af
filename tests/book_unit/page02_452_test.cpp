// Story 3 page 2 on the real artwork: the sensor as the page owns it, and a
// device without one. (The scenario driver always has an accelerometer.)
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pages/refs_x.h"
#include "runtime/player.h"
#include "shell/book.h"
#include "stories/story3/page02_452.h"
#include "tests/book_unit/book_fixture.h"

namespace fs = std::filesystem;

namespace {

class TiltPage : public book_test::BookFixture {
  protected:
    // Opens the book and pages to story 3 page 2.
    void openPage2(bool accelerometer = true) {
        auto options = book_test::options();
        options.accelerometer = accelerometer;
        open(options);
        if (HasFatalFailure()) return;
        turnTo(3, 1);
        ASSERT_EQ(clip("histoire003Clip").currentFrame(), 2);
    }
    ~TiltPage() override { RefsX::shakeIt04 = false; }

    // The page on show, found through one of its clips.
    std::shared_ptr<page02_452> page() const {
        auto lapin = player->stage().findDescendant("lapinPage02");
        if (!lapin || !lapin->parent()) return nullptr;
        return std::dynamic_pointer_cast<page02_452>(lapin->parent()->shared_from_this());
    }
};

// The three sensors belong to the page: they end the moment it is left,
// before any frame could run its accStop, and a page made again at once
// is the only one that hears the next reading.
TEST_F(TiltPage, SensorsEndWithThePage) {
    openPage2();
    const std::size_t before = player->liveAccelerometers();
    EXPECT_GE(before, 3u);
    std::weak_ptr<page02_452> first = page();
    ASSERT_FALSE(first.expired());

    // The squirrel's stage is open when the page is left.
    player->accelerometerUpdate(-0.5, 0, 0.86);
    player->accelerometerUpdate(0, 0, 1);
    EXPECT_EQ(player->liveAccelerometers(), before);
    tap("nextBtn");
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(player->liveAccelerometers(), before - 3);
    EXPECT_TRUE(RefsX::shakeIt04);

    // Back again in the same frame: the shell arms the game again.
    tap("prevBtn");
    EXPECT_FALSE(RefsX::shakeIt04);
    EXPECT_EQ(player->liveAccelerometers(), before);
    log.clear();
    player->accelerometerUpdate(-0.5, 0, 0.86);
    EXPECT_EQ(count("play glisser"), 1);
    EXPECT_EQ(count("trace X axis = -0.5"), 0);
    EXPECT_EQ(clip("lapinPage02").currentFrame(), 2);
}

// One stage listens at a time; Fumbo's slide ends the game, and the next
// frame stops the sensor and the checks that watch it.
TEST_F(TiltPage, StagesListenInTurnUntilFumboHasSlid) {
    openPage2();
    auto p = page();
    ASSERT_NE(p, nullptr);
    auto listening = [&p] {
        return std::vector<std::size_t>{p->accLapin->listenerCount(),
                                        p->accEcureuil->listenerCount(),
                                        p->accFumbo->listenerCount()};
    };
    auto checks = [&p] {
        return std::vector<bool>{
            p->hasEventListener(rt::EventType::EnterFrame, p.get(), &page02_452::enterFrameStarWin),
            p->hasEventListener(rt::EventType::EnterFrame, p.get(), &page02_452::accStop)};
    };
    using Counts = std::vector<std::size_t>;
    EXPECT_EQ(listening(), (Counts{1, 0, 0}));
    EXPECT_EQ(checks(), (std::vector<bool>{true, true}));
    player->accelerometerUpdate(-0.5, 0, 0.86);
    EXPECT_EQ(listening(), (Counts{1, 0, 0}));
    player->accelerometerUpdate(0, 0, 1);
    EXPECT_EQ(listening(), (Counts{0, 1, 0}));
    player->accelerometerUpdate(-0.5, 0, 0.86);
    EXPECT_EQ(listening(), (Counts{0, 1, 0}));
    player->accelerometerUpdate(0, 0, 1);
    EXPECT_EQ(listening(), (Counts{0, 0, 1}));
    EXPECT_FALSE(RefsX::shakeIt04);

    player->accelerometerUpdate(-0.5, 0, 0.86);
    EXPECT_TRUE(p->fumboDescend);
    EXPECT_TRUE(RefsX::shakeIt04);
    EXPECT_EQ(listening(), (Counts{0, 0, 0}));
    EXPECT_EQ(checks(), (std::vector<bool>{true, true}));
    player->runFrames(1);
    EXPECT_EQ(checks(), (std::vector<bool>{false, false}));
    EXPECT_TRUE(p->timerStarWin->running());
}

// While the shell's flag is set, each stage ignores the readings, and the
// next frame stops listening for good: clearing the flag again changes
// nothing on that page.
TEST_F(TiltPage, TheFlagDisarmsEveryStage) {
    openPage2();
    const char* const characters[] = {"lapinPage02", "ecureuilPage02", "fumboPage02"};
    for (int stage = 0; stage < 3; ++stage) {
        SCOPED_TRACE(characters[stage]);
        if (stage > 0) {
            // A fresh page, led to this stage.
            tap("nextBtn");
            tap("prevBtn");
            for (int k = 0; k < stage; ++k) {
                player->accelerometerUpdate(-0.5, 0, 0.86);
                player->accelerometerUpdate(0, 0, 1);
            }
        }
        auto p = page();
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(clip(characters[stage]).currentFrame(), 1);
        const int text = clip("textePage02EN").currentFrame();
        RefsX::shakeIt04 = true;
        player->accelerometerUpdate(-0.5, 0, 0.86);
        EXPECT_EQ(clip(characters[stage]).currentFrame(), 1);
        EXPECT_EQ(clip("textePage02EN").currentFrame(), text);
        player->runFrames(1);
        EXPECT_EQ(p->accLapin->listenerCount() + p->accEcureuil->listenerCount() +
                      p->accFumbo->listenerCount(),
                  0u);
        EXPECT_FALSE(p->hasEventListener(rt::EventType::EnterFrame, p.get(), &page02_452::accStop));
        RefsX::shakeIt04 = false;
        for (double x : {-0.5, 0.0, -0.5, 0.0, -0.5}) player->accelerometerUpdate(x, 0, 0.9);
        EXPECT_EQ(clip(characters[stage]).currentFrame(), 1);
    }
}

// Without an accelerometer nothing slides and no reward comes; "OK" is not
// traced, and the hotspots and the page buttons work as usual.
TEST_F(TiltPage, WithoutAnAccelerometer) {
    openPage2(false);
    EXPECT_EQ(count("trace OK"), 0);
    for (double x : {-0.5, 0.0, -0.5, 0.0, -0.5}) player->accelerometerUpdate(x, 0, 0.9);
    player->runFrames(90);
    EXPECT_EQ(clip("lapinPage02").currentFrame(), 1);
    EXPECT_EQ(clip("fumboPage02").currentFrame(), 1);
    EXPECT_EQ(count("play glisser"), 0);
    EXPECT_EQ(count("play starWin"), 0);
    tap("ACTfumboPage02");
    EXPECT_EQ(count("play fumboNormal"), 1);
    EXPECT_FALSE(clip("ACTfumboPage02").visible());
    tap("nextBtn");
    EXPECT_EQ(clip("histoire003Clip").currentFrame(), 3);
}

}  // namespace
