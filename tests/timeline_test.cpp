// Timeline clips: frames and labels, playing and stopping, frame scripts,
// children on their spans, timeline motion and the set-up of new children.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/test_support.h"

namespace {

using rt_test::boxAt;
using rt_test::childNames;
using rt_test::clipAt;
using rt_test::Harness;
using rt_test::key;
using rt_test::library;
using rt_test::symbol;

// Traces "f<frame> [<children>]" on each arrival on frames 1 to 12.
class Walker : public rt::MovieClip {
  public:
    // Each script captures its own f by value, so a line names the frame the script was added for.
    // The loop goes to 12 whatever the symbol's length; the longest clip here that uses this class
    // has 10 frames, so scripts beyond a clip's end stay silent.
    explicit Walker(rt::Player& p) : MovieClip(p) {
        for (int f = 1; f <= 12; ++f)
            addFrameScript(
                f, [this, f] { trace("f" + std::to_string(f) + " [" + childNames(*this) + "]"); });
    }
};

// Traces where it stands when it is set up (its frame-1 script).
class Kid : public rt::MovieClip {
  public:
    explicit Kid(rt::Player& p) : MovieClip(p) { addFrameScript(1, &Kid::setUp); }

  private:
    // Everything is read at the moment the script runs, so the line records how far the parent,
    // position, stacking and own children were ready by then. Coordinates are cut to int to keep
    // decimals out of the text: 12.0 prints as 12.
    void setUp() {
        std::string line = "kid set up: parent " + rt_test::nameOf(parent());
        line += " at " + std::to_string(int(x())) + "," + std::to_string(int(y()));
        if (parent()) {
            line += " index " + std::to_string(parent()->getChildIndex(*this));
            const auto& kids = parent()->children();
            const int at = parent()->getChildIndex(*this);
            // A higher index lies in front, so the neighbour at index + 1 is the one just above.
            // With [kid, lid] the kid at 0 reports lid; the topmost child has no such neighbour
            // and adds nothing.
            if (at + 1 < int(kids.size())) line += ", below " + kids[at + 1]->name();
        }
        line += stage() ? ", on stage" : ", off stage";
        line += ", holding [" + childNames(*this) + "]";
        trace(line);
    }
};

// On its set-up, moves the clip that holds it to frame 3.
class Jumper : public rt::MovieClip {
  public:
    explicit Jumper(rt::Player& p) : MovieClip(p) {
        // The parent has to be a movie clip: the cast to a reference throws std::bad_cast for
        // another kind of container. The jump happens while the parent is still busy setting up
        // the children of its own frame.
        addFrameScript(1, [this] {
            trace("jumper set up");
            dynamic_cast<rt::MovieClip&>(*parent()).gotoAndStop(3);
        });
    }
};

rt::ClassRegistry classes() {
    rt::ClassRegistry c;
    c.add<Walker>("Walker");
    c.add<Kid>("Kid");
    c.add<Jumper>("Jumper");
    return c;
}

rt::SymbolDef kidSymbol() {
    auto s = symbol("Kid", 1, "Kid");
    s.placements = {boxAt("eye", {0, 0, 4, 4}, 1, 1)};
    return s;
}

// A child tweening x from 0 on frame `from` to 10 * (to - from) on frame `to`.
rt::Placement tweened(std::string name, int from, int to) {
    auto p = clipAt(std::move(name), "Ball", from, to, 0, 0);
    // The first key, made by clipAt at x 0, carries the tween flag, and the key pushed below gives
    // the other end. From 1 to 5 the end is 10 * 4 = 40, so x is 10 on frame 2 and 20 on frame 3.
    p.keys[0].tween = true;
    rt::Keyframe end = key(to);
    end.x = 10.0 * (to - from);
    p.keys.push_back(end);
    return p;
}

TEST(Timeline, NavigationByNumberAndLabel) {
    auto main = symbol("Main", 10, "Walker");
    main.labels = {{"intro", 1}, {"middle", 4}, {"end", 8}};
    Harness h(library({main}), classes());
    h.player.start();
    rt::MovieClip& clip = *h.player.root();
    EXPECT_EQ(clip.totalFrames(), 10);

    using Step = std::function<void(rt::MovieClip&)>;
    // The rows form one sequence: each starts from the state the row before left, so moving or
    // removing one changes what later ones expect. nextFrame and prevFrame stop a playing clip, as
    // after gotoAndPlay(end). An unknown label changes neither the frame nor the playing state, so
    // gotoAndPlay(nowhere) on a stopped clip leaves it stopped.
    const struct {
        const char* what;
        Step step;
        int frame;
        const char* label;
        bool playing;
    } steps[] = {
        {"start", [](rt::MovieClip&) {}, 1, "intro", true},
        {"gotoAndStop(5)", [](rt::MovieClip& c) { c.gotoAndStop(5); }, 5, "middle", false},
        {"gotoAndPlay(end)", [](rt::MovieClip& c) { c.gotoAndPlay("end"); }, 8, "end", true},
        {"nextFrame", [](rt::MovieClip& c) { c.nextFrame(); }, 9, "end", false},
        {"nextFrame", [](rt::MovieClip& c) { c.nextFrame(); }, 10, "end", false},
        {"nextFrame at the end", [](rt::MovieClip& c) { c.nextFrame(); }, 10, "end", false},
        {"prevFrame", [](rt::MovieClip& c) { c.prevFrame(); }, 9, "end", false},
        {"gotoAndStop(middle)", [](rt::MovieClip& c) { c.gotoAndStop("middle"); }, 4, "middle",
         false},
        {"gotoAndPlay(2)", [](rt::MovieClip& c) { c.gotoAndPlay(2); }, 2, "intro", true},
        {"prevFrame", [](rt::MovieClip& c) { c.prevFrame(); }, 1, "intro", false},
        {"prevFrame at the start", [](rt::MovieClip& c) { c.prevFrame(); }, 1, "intro", false},
        {"gotoAndPlay(unknown)", [](rt::MovieClip& c) { c.gotoAndPlay("nowhere"); }, 1, "intro",
         false},
        {"play", [](rt::MovieClip& c) { c.play(); }, 1, "intro", true},
        {"gotoAndStop(end)", [](rt::MovieClip& c) { c.gotoAndStop("end"); }, 8, "end", false},
        {"gotoAndStop(unknown)", [](rt::MovieClip& c) { c.gotoAndStop("nowhere"); }, 8, "end",
         false},
    };
    for (const auto& s : steps) {
        s.step(clip);
        EXPECT_EQ(clip.currentFrame(), s.frame) << s.what;
        EXPECT_EQ(clip.currentLabel(), s.label) << s.what;
        EXPECT_EQ(clip.isPlaying(), s.playing) << s.what;
    }
}

TEST(Timeline, CurrentLabelIsTheNearestAtOrBefore) {
    auto main = symbol("Main", 9);
    // The labels are not in frame order: a lookup that took the last match in the list would give
    // a on frame 7, where c is nearer.
    main.labels = {{"b", 3}, {"c", 7}, {"a", 5}};
    Harness h(library({main}));
    h.player.start();
    const char* expect[] = {"", "", "b", "b", "a", "a", "c", "c", "c"};
    for (int f = 1; f <= 9; ++f) {
        h.player.root()->gotoAndStop(f);
        EXPECT_EQ(h.player.root()->currentLabel(), expect[f - 1]) << "frame " << f;
    }
}

TEST(Timeline, PlayingClipsAdvanceOneFramePerDisplayFrameAndWrap) {
    auto main = symbol("Main", 4, "Walker");
    main.placements = {clipAt("spinner", "Spinner", 1, 4), clipAt("late", "Spinner", 3, 4)};
    Harness h(library({main, symbol("Spinner", 3)}), classes());
    h.player.start();
    auto spinner = h.player.root()->child("spinner");
    ASSERT_TRUE(spinner);
    // A clip made on a display frame shows its frame 1 on it and moves from the next.
    const struct {
        // A late of 0 means the child is absent. The root wraps after 4 frames and the spinner
        // after 3, so they drift apart: on the fourth step the root is back on 1 and the spinner
        // on 2. late goes when the root wraps and starts again at 1 when frame 3 returns, while
        // spinner keeps counting.
        int root, spinner, late;
    } expect[] = {{2, 2, 0}, {3, 3, 1}, {4, 1, 2}, {1, 2, 0}, {2, 3, 0}, {3, 1, 1}};
    for (const auto& e : expect) {
        h.player.runFrames(1);
        EXPECT_EQ(h.player.root()->currentFrame(), e.root);
        EXPECT_EQ(spinner->currentFrame(), e.spinner);
        auto late = h.player.root()->child("late");
        EXPECT_EQ(late ? late->currentFrame() : 0, e.late) << "root on " << e.root;
    }
    EXPECT_EQ(h.player.root()->child("spinner"), spinner) << "a child of every frame stays";
    EXPECT_EQ(h.traces(),
              (std::vector<std::string>{"f1 [spinner]", "f2 [spinner]", "f3 [spinner,late]",
                                        "f4 [spinner,late]", "f1 [spinner]", "f2 [spinner]",
                                        "f3 [spinner,late]"}));
    // A stopped clip stays; playing again it moves on.
    spinner->stop();
    h.player.runFrames(2);
    EXPECT_EQ(spinner->currentFrame(), 1);
    spinner->play();
    h.player.runFrames(1);
    EXPECT_EQ(spinner->currentFrame(), 2);
}

TEST(Timeline, StopActionsHaltTheClipUntilPlayedAgain) {
    auto main = symbol("Main", 5, "Walker");
    main.stops = {3};
    Harness h(library({main}), classes());
    h.player.start();
    // Two of the six display frames bring the clip to 3; the other four must neither move it nor
    // run the frame script again.
    h.player.runFrames(6);
    EXPECT_EQ(h.player.root()->currentFrame(), 3);
    EXPECT_FALSE(h.player.root()->isPlaying());
    EXPECT_EQ(h.traces(), (std::vector<std::string>{"f1 []", "f2 []", "f3 []"}));
    h.player.root()->play();
    // From 3 the clip passes 4, 5, 1 and 2 and is halted on 3 by the fifth frame, so the sixth
    // adds no trace.
    h.player.runFrames(6);
    EXPECT_EQ(h.player.root()->currentFrame(), 3);
    EXPECT_EQ(h.traces(), (std::vector<std::string>{"f1 []", "f2 []", "f3 []", "f4 []", "f5 []",
                                                    "f1 []", "f2 []", "f3 []"}));
    // Played onto a stop, it stops there too.
    h.player.root()->gotoAndStop(1);
    h.player.root()->gotoAndPlay(3);
    EXPECT_FALSE(h.player.root()->isPlaying());
    h.player.runFrames(2);
    EXPECT_EQ(h.player.root()->currentFrame(), 3);
}

TEST(Timeline, FrameScriptsRunOnEveryArrivalAndSeeThatFramesChildren) {
    auto main = symbol("Main", 4, "Walker");
    main.labels = {{"last", 4}};
    main.placements = {boxAt("a", {0, 0, 1, 1}, 1, 2), boxAt("b", {0, 0, 1, 1}, 2, 4),
                       boxAt("c", {0, 0, 1, 1}, 4, 4)};
    Harness h(library({main}), classes());
    h.player.start();
    rt::MovieClip& clip = *h.player.root();
    clip.gotoAndStop(2);
    clip.nextFrame();
    clip.nextFrame();
    clip.nextFrame();  // at the end: no arrival
    clip.prevFrame();
    clip.gotoAndPlay(1);
    h.player.runFrames(4);  // 2, 3, 4, then wrapping to 1
    clip.gotoAndStop("last");
    clip.gotoAndStop(1);
    EXPECT_EQ(h.traces(), (std::vector<std::string>{
                              "f1 [a]",    // start
                              "f2 [a,b]",  // gotoAndStop(2)
                              "f3 [b]",    // nextFrame
                              "f4 [b,c]",  // nextFrame
                              "f3 [b]",    // prevFrame
                              "f1 [a]",    // gotoAndPlay(1)
                              "f2 [a,b]",  // playing
                              "f3 [b]", "f4 [b,c]",
                              "f1 [a]",    // wrapped
                              "f4 [b,c]",  // gotoAndStop(last)
                              "f1 [a]",    // gotoAndStop(1)
                          }));
}

TEST(Timeline, ChildrenExistOnTheirSpanAndComeBackAnewInTheirArtworkState) {
    auto main = symbol("Main", 6);
    auto ball = clipAt("ball", "Ball", 2, 4, 50, 60);
    // An alpha below full opacity tells a child rebuilt from the artwork from one that merely has
    // default values.
    ball.keys[0].alpha = 0.8;
    main.placements = {ball};
    Harness h(library({main, symbol("Ball", 1)}));
    h.player.start();
    rt::MovieClip& clip = *h.player.root();
    clip.stop();
    EXPECT_EQ(clip.child("ball"), nullptr);

    clip.gotoAndStop(2);
    // Held weakly, so that the timeline's own reference decides how long the ball lives; a
    // shared_ptr here would keep it alive and the expired check on frame 5 would fail.
    std::weak_ptr<rt::MovieClip> first = clip.child("ball");
    ASSERT_FALSE(first.expired());
    EXPECT_EQ(first.lock()->alpha(), 0.8);
    EXPECT_EQ(first.lock()->x(), 50);
    first.lock()->setAlpha(0.3);
    first.lock()->setVisible(false);
    first.lock()->setY(-5);

    clip.gotoAndStop(4);  // still on its span: the same child, as code left it
    EXPECT_EQ(clip.child("ball"), first.lock());
    EXPECT_EQ(first.lock()->alpha(), 0.3);
    EXPECT_FALSE(first.lock()->visible());

    clip.gotoAndStop(5);  // off its span: gone
    EXPECT_EQ(clip.child("ball"), nullptr);
    EXPECT_TRUE(first.expired());

    clip.gotoAndStop(3);  // entering in the middle of the span
    auto second = clip.child("ball");
    ASSERT_TRUE(second);
    EXPECT_EQ(second->alpha(), 0.8);
    EXPECT_TRUE(second->visible());
    EXPECT_EQ(second->y(), 60);

    // The same by playing: through frames 5, 6 and 1 the ball is gone, on 2 it is new.
    std::weak_ptr<rt::MovieClip> weakSecond = second;
    second->setAlpha(0.1);
    // The strong reference has to go before playing, or the ball could not expire. gotoAndPlay(4)
    // stays on the span, and the next three display frames leave it.
    second.reset();
    clip.gotoAndPlay(4);
    h.player.runFrames(3);
    EXPECT_EQ(clip.currentFrame(), 1);
    EXPECT_EQ(clip.child("ball"), nullptr);
    EXPECT_TRUE(weakSecond.expired());
    h.player.runFrames(1);
    ASSERT_TRUE(clip.child("ball"));
    EXPECT_EQ(clip.child("ball")->alpha(), 0.8);
}

TEST(Timeline, CodeChangedTransformsAreNotOverwrittenByTimelineMotion) {
    auto main = symbol("Main", 5);
    main.stops = {5};
    main.placements = {tweened("left", 1, 5), tweened("right", 1, 5)};
    Harness h(library({main, symbol("Ball", 1)}));
    h.player.start();
    auto left = h.player.root()->child("left");
    auto right = h.player.root()->child("right");
    ASSERT_TRUE(left && right);
    EXPECT_EQ(left->x(), 0);
    h.player.runFrames(1);
    EXPECT_DOUBLE_EQ(left->x(), 10);
    // From here code owns the x of left, while right, with the same motion, stays under the
    // timeline and shows that the tween itself still runs: 20, 30 and 40 on frames 3 to 5.
    left->setX(500);
    for (int f = 3; f <= 5; ++f) {
        h.player.runFrames(1);
        EXPECT_EQ(h.player.root()->currentFrame(), f);
        EXPECT_EQ(left->x(), 500) << "frame " << f;
        EXPECT_DOUBLE_EQ(right->x(), 10.0 * (f - 1)) << "frame " << f;
    }
    // Jumps apply the motion too.
    h.player.root()->gotoAndStop(3);
    EXPECT_DOUBLE_EQ(right->x(), 20);
    EXPECT_EQ(left->x(), 500);
}

TEST(Timeline, NewChildrenAreSetUpInTheirPlaceBeforeTheFrameScript) {
    auto main = symbol("Main", 3, "Walker");
    // kid comes first and so gets index 0 with lid above it. Its span ends at 2, so the jump to 3
    // drops it and the return to 1 makes and sets up a new one.
    main.placements = {clipAt("kid", "Kid", 1, 2, 12, 34), boxAt("lid", {0, 0, 5, 5}, 1, 3)};
    Harness h(library({main, kidSymbol()}), classes());
    h.player.start();
    h.player.root()->gotoAndStop(3);
    h.player.root()->gotoAndStop(1);
    EXPECT_EQ(h.traces(),
              (std::vector<std::string>{
                  "kid set up: parent root at 12,34 index 0, below lid, on stage, holding [eye]",
                  "f1 [kid,lid]",
                  "f3 [lid]",
                  "kid set up: parent root at 12,34 index 0, below lid, on stage, holding [eye]",
                  "f1 [kid,lid]",
              }));
}

TEST(Timeline, ASetUpThatMovesItsParentOnLeavesItsSiblingsSetUp) {
    auto main = symbol("Main", 3, "Walker");
    // jumper is placed ahead of kid and moves the root to 3 while frame 1 is still being set up.
    // Both spans cover 3, so kid has to survive the jump and still get its own set-up.
    main.placements = {clipAt("jumper", "Jumper", 1, 3), clipAt("kid", "Kid", 1, 3)};
    Harness h(library({main, kidSymbol(), symbol("Jumper", 1, "Jumper")}), classes());
    h.player.start();
    EXPECT_EQ(h.player.root()->currentFrame(), 3);
    auto kid = h.player.root()->child("kid");
    ASSERT_TRUE(kid);
    EXPECT_EQ(childNames(*kid), "eye");
    const auto traces = h.traces();
    // Only the start of the line is compared, as the test leaves open what the kid sees around it
    // at that moment. Exactly one is expected: 0 would mean it was skipped, 2 that the nested jump
    // set it up again.
    EXPECT_EQ(std::count_if(traces.begin(), traces.end(),
                            [](const std::string& t) { return t.starts_with("kid set up"); }),
              1);
    EXPECT_EQ(std::count(traces.begin(), traces.end(), "jumper set up"), 1);
}

}  // namespace
