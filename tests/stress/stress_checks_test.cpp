// The stress tools' own checks: each fault they are there to catch is
// caught, and a seed replays the same storm.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/media.h"
#include "tools/monkey/book_session.h"
#include "tools/monkey/monkey.h"

namespace {

using monkey::BookSession;
using monkey::Failure;

// Options the checks start from: real sound lengths are off, and the storm check sets its seed on
// a copy.
monkey::SessionOptions quick() {
    monkey::SessionOptions o;
    o.realSoundLengths = false;
    return o;
}

// A fault planted on the first page of the first story, and the words the
// walk back at the menu must report it with.
struct Planted {
    const char* what;
    void (*plant)(rt::Player&, const std::shared_ptr<rt::MovieClip>& page);
    // Looked for anywhere in the failure's text, so it need not be the whole message.
    const char* reported;
};

const Planted kPlanted[] = {
    {"a listener the page left on the application",
     [](rt::Player& p, const std::shared_ptr<rt::MovieClip>&) {
         p.application().addEventListener(rt::EventType::Deactivate, [](rt::Event&) {});
     },
     "listeners "},
    {"a timer that outlives the page",
     [](rt::Player& p, const std::shared_ptr<rt::MovieClip>&) {
         auto timer = std::make_shared<rt::Timer>(p, 1000, 0);
         // The stage's listener holds the last pointer to the timer, so the timer stays alive
         // after plant returns and the page is gone.
         p.stage().addEventListener(rt::EventType::Activate,
                                    [timer](rt::Event&) { timer->start(); });
     },
     "timers "},
    {"an accelerometer that outlives the page",
     [](rt::Player& p, const std::shared_ptr<rt::MovieClip>&) {
         auto sensor = std::make_shared<rt::Accelerometer>(p);
         p.stage().addEventListener(rt::EventType::Activate, [sensor](rt::Event&) {});
     },
     "accelerometers "},
    {"a clip the page left on the stage",
     [](rt::Player& p, const std::shared_ptr<rt::MovieClip>&) {
         p.stage().addChild(std::make_shared<rt::MovieClip>(p));
     },
     "display objects "},
};

TEST(StressChecks, TheWalkReportsWhatAPageLeavesBehind) {
    for (const Planted& c : kPlanted) {
        SCOPED_TRACE(c.what);
        BookSession book(quick());
        book.waitForMenu();
        book.frames(monkey::kMenuSettleFrames);
        // Taken after the menu settles and before the fault is planted: this is the state the walk
        // is given as its reference, and a later census would already count the planted object.
        const monkey::Census baseline = book.census();
        const monkey::Section& story = *book.map().stories().front();
        book.enter(story);
        auto page = book.currentPage(story);
        ASSERT_NE(page, nullptr);
        c.plant(book.player(), page);
        // Drop the test's own hold on the page. Kept, it would hold the page alive through the
        // walk, and the report could be about that instead of the planted fault.
        page.reset();
        try {
            book.walkEveryScreen(baseline, 1);
            // Reached when the walk returns without throwing, which means the fault went
            // unnoticed.
            ADD_FAILURE() << "not reported";
        } catch (const Failure& f) {
            EXPECT_NE(std::string(f.what()).find(c.reported), std::string::npos) << f.what();
        }
    }
}

// Held by a listener of the application: at the menu it still lives, and
// the player's end must still be clean.
TEST(StressChecks, APageKeptAliveIsReported) {
    BookSession book(quick());
    book.waitForMenu();
    book.frames(monkey::kMenuSettleFrames);
    const monkey::Census baseline = book.census();
    const monkey::Section& story = *book.map().stories().front();
    book.enter(story);
    const auto page = book.currentPage(story);
    ASSERT_NE(page, nullptr);
    // The lambda copies the shared_ptr, so the registered listener owns a share of the page.
    book.player().application().addEventListener(rt::EventType::Deactivate,
                                                 [page](rt::Event&) { page->stop(); });
    try {
        book.walkEveryScreen(baseline, 1);
        ADD_FAILURE() << "not reported";
    } catch (const Failure& f) {
        EXPECT_NE(std::string(f.what()).find("still lives"), std::string::npos) << f.what();
    }
}

TEST(StressChecks, TheBookMapFindsEveryStoryAndTheBonus) {
    BookSession book(quick());
    const auto stories = book.map().stories();
    ASSERT_FALSE(stories.empty());
    ASSERT_NE(book.map().bonus(), nullptr);
    for (const monkey::Section* s : stories) {
        EXPECT_GT(s->frames, 1) << s->label;
        // The label is looked up afresh in the root symbol, so a map with a shifted frame number
        // fails here.
        EXPECT_EQ(book.root().symbol()->frameOf(s->label), s->rootFrame);
    }
}

TEST(StressChecks, ASeedReplaysTheSameStorm) {
    // Each call builds its own session and gives one seed to both the session and the monkey, so
    // the runs share no session.
    auto storm = [](unsigned seed) {
        monkey::SessionOptions o = quick();
        o.seed = seed;
        BookSession book(o);
        monkey::MonkeyOptions m;
        m.seed = seed;
        m.events = 4000;
        m.walkFrames = 1;
        return monkey::Monkey(book, m).run();
    };
    const monkey::MonkeyReport a = storm(11), b = storm(11), c = storm(12);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.visits, b.visits);
    EXPECT_EQ(a.backPresses, b.backPresses);
    // Without this, a monkey that ignored its seed would pass the three checks above.
    EXPECT_NE(a.frames, c.frames);
}

}  // namespace
