// Input: which object a point targets, the touch and mouse events raised
// for touches and the mouse, and drags.
#include <gtest/gtest.h>

#include <functional>

#include "tests/test_support.h"

namespace {

using rt_test::boxClip;
using rt_test::boxShape;
using rt_test::Harness;
using rt_test::nameOf;

// stage > back: rect (0, 0, 400, 400); front: rect (100, 100, 100, 100)
struct Scene {
    // Later children lie above earlier ones, so adding back first leaves front on top where the
    // two overlap. At (150, 150) both boxes are hit and front wins; at (50, 50) only back is
    // there.
    Scene() {
        stage.addChild(back);
        stage.addChild(front);
    }
    // A clip at (x, y) on the stage, on top of everything.
    std::shared_ptr<rt::MovieClip> addOnTop(std::shared_ptr<rt::MovieClip> clip) {
        // Appending puts the clip above back and front. The same pointer is handed back, so a case
        // can create a clip, place it and go on filling it in one statement.
        stage.addChild(clip);
        return clip;
    }
    // Hit testing alone, with no event raised. Where no clip is hit the answer is the stage
    // itself, so the name is "stage" and not an empty result.
    std::string targetAt(rt::Point p) const { return nameOf(h.player.hitTest(p)); }

    // Must stay the first field: stage, back and front are initialised from h.player, and fields
    // are built in the order they are declared.
    Harness h;
    rt::Stage& stage = h.player.stage();
    std::shared_ptr<rt::MovieClip> back = boxClip(h.player, "back", {0, 0, 400, 400});
    std::shared_ptr<rt::MovieClip> front = boxClip(h.player, "front", {100, 100, 100, 100});
};

// A clip "picture" holding an 80 x 40 drawing at (300, 300).
std::shared_ptr<rt::MovieClip> drawingClip(rt::Player& p) {
    // The position is set on the drawing while its clip stays at the origin. The box on the stage
    // is (300, 300)-(380, 340), clear of front and over back, so a miss falls to back.
    auto asset = std::make_shared<rt::DrawingAsset>();
    asset->id = "test/picture.svg";
    asset->width = 80;
    asset->height = 40;
    auto clip = std::make_shared<rt::MovieClip>(p);
    clip->setName("picture");
    auto drawing = std::make_shared<rt::Drawing>(p, asset);
    drawing->setPosition({300, 300});
    clip->addChild(drawing);
    return clip;
}

// Each row changes a new Scene, asks for the target at one point and compares names. Rows that
// share a point differ in a single setting, so a failing row shows which rule broke.
TEST(HitTest, TheTargetIsTheTopmostShownClipOrTextUnderThePointByItsShape) {
    using Change = std::function<void(Scene&)>;
    const Change none = [](Scene&) {};
    const struct {
        const char* what;
        Change change;
        rt::Point at;
        const char* target;
    } cases[] = {
        {"the upper of two", none, {150, 150}, "front"},
        {"the lower one beside the upper", none, {50, 50}, "back"},
        {"nothing: the stage", none, {600, 600}, "stage"},
        {"inside a circle",
         [](Scene& s) {
             // The clip has no area of its own; it is hit through the shape it holds, and the
             // target is named after the clip.
             auto ball = s.addOnTop(std::make_shared<rt::MovieClip>(s.h.player));
             ball->setName("ball");
             auto disc = std::make_shared<rt::Shape>(s.h.player);
             disc->beginFill(0xff0000);
             disc->drawCircle(300, 300, 50);
             ball->addChild(disc);
         },
         {300, 300},
         "ball"},
        {"in a circle's box but off its curve",
         [](Scene& s) {
             // The circle's box starts at (250, 250), so (262, 262) is inside it. The point is 38
             // px from the centre on both axes, about 53.7 px away, which is beyond the radius of
             // 50.
             auto ball = s.addOnTop(std::make_shared<rt::MovieClip>(s.h.player));
             ball->setName("ball");
             auto disc = std::make_shared<rt::Shape>(s.h.player);
             disc->beginFill(0xff0000);
             disc->drawCircle(300, 300, 50);
             ball->addChild(disc);
         },
         {262, 262},
         "back"},
        {"a hidden clip", [](Scene& s) { s.front->setVisible(false); }, {150, 150}, "back"},
        {"a shown child of a hidden clip",
         [](Scene& s) {
             // The group's own box is a single pixel in the corner, so only inner could be hit at
             // (150, 150). Inner is itself still visible; it drops out because its parent is
             // hidden, and front below is found.
             auto group = s.addOnTop(boxClip(s.h.player, "group", {0, 0, 1, 1}));
             group->addChild(boxClip(s.h.player, "inner", {100, 100, 100, 100}));
             group->setVisible(false);
         },
         {150, 150},
         "front"},
        {"a clip at alpha 0", [](Scene& s) { s.front->setAlpha(0); }, {150, 150}, "front"},
        {"mouseEnabled false without its children",
         [](Scene& s) {
             // Both switches are needed for the point to fall through to back. With one of them
             // left on, front or a child clip of it can still be the target, as the rows below
             // show.
             s.front->setMouseEnabled(false);
             s.front->setMouseChildren(false);
         },
         {150, 150},
         "back"},
        {"a clip in a clip",
         [](Scene& s) {
             // The point lies in front's box and in inner's (120, 120)-(140, 140). The deeper clip
             // wins over the one that holds it.
             s.front->addChild(boxClip(s.h.player, "inner", {120, 120, 20, 20}));
         },
         {130, 130},
         "inner"},
        {"mouseEnabled false leaves its child clips their input",
         [](Scene& s) {
             // The switch covers front alone and is not passed down, so inner is still found.
             s.front->addChild(boxClip(s.h.player, "inner", {120, 120, 20, 20}));
             s.front->setMouseEnabled(false);
         },
         {130, 130},
         "inner"},
        {"the children of a clip that keeps them",
         [](Scene& s) {
             // The point still meets inner, but front answers for all it holds and becomes the
             // target in its place.
             s.front->addChild(boxClip(s.h.player, "inner", {120, 120, 20, 20}));
             s.front->setMouseChildren(false);
         },
         {130, 130},
         "front"},
        {"a text field",
         [](Scene& s) {
             // No text is ever put in the field, so it is its box, (120, 120)-(170, 140), that
             // takes the hit. Unlike a shape, a text field is a target in its own right.
             auto t = std::make_shared<rt::TextField>(s.h.player);
             t->setName("caption");
             t->setPosition({120, 120});
             t->setSize(50, 20);
             s.front->addChild(t);
         },
         {130, 130},
         "caption"},
        {"a label that takes no input, on a button",
         [](Scene& s) {
             // The same field as above but for the switch. The point passes through the label to
             // front's box beneath, so a caption does not steal its button's touches.
             auto t = std::make_shared<rt::TextField>(s.h.player);
             t->setName("label");
             t->setPosition({120, 120});
             t->setSize(50, 20);
             t->setMouseEnabled(false);
             s.front->addChild(t);
         },
         {130, 130},
         "front"},
        {"a drawing where its painting says it is painted",
         [](Scene& s) {
             // The test is asked in the drawing's own coordinates: (310, 320) on the stage becomes
             // (10, 20), and 10 is less than 40, half the width. The target is the clip that holds
             // the drawing.
             s.front->addChild(drawingClip(s.h.player));
             s.h.player.drawingHitTest = [](const rt::DrawingAsset& a, rt::Point p) {
                 return p.x < a.width / 2;  // only its left half is painted
             };
         },
         {310, 320},
         "picture"},
        {"a drawing where its painting says it is not",
         [](Scene& s) {
             // Here (370, 320) becomes (70, 20), and 70 is not less than 40. The point is inside
             // the box but counts as unpainted, so it goes on down to back.
             s.front->addChild(drawingClip(s.h.player));
             s.h.player.drawingHitTest = [](const rt::DrawingAsset& a, rt::Point p) {
                 return p.x < a.width / 2;
             };
         },
         {370, 320},
         "back"},
        {"a drawing's whole box without a painting test",
         [](Scene& s) { s.front->addChild(drawingClip(s.h.player)); },
         {370, 320},
         "picture"},
        {"a code-drawn shape on the stage belongs to the stage",
         [](Scene& s) {
             // A bare shape is never the target; its parent is. The shape still covers front at
             // this point, so the answer is the stage and not front.
             s.stage.addChild(boxShape(s.h.player, "paint", {140, 140, 20, 20}));
         },
         {150, 150},
         "stage"},
        {"a mask is no target",
         [](Scene& s) {
             // The spot lies over front and has the same box, so it would win as an ordinary clip.
             // Being back's mask takes it out of the search, and front is not affected by it.
             auto spot = boxClip(s.h.player, "spot", {100, 100, 100, 100});
             s.addOnTop(spot);
             s.back->setMask(spot);
         },
         {150, 150},
         "front"},
        {"moved and scaled",
         [](Scene& s) {
             // Scaling is about the clip's own origin and the position is added after: x 100..200
             // becomes 200..400, then 300..500. The point (450, 350) maps back to (175, 175),
             // inside the box.
             s.front->setPosition({100, 0});
             s.front->setScale(2);  // now covers (300, 200)-(500, 400)
         },
         {450, 350},
         "front"},
    };
    // A new scene for every row keeps switches, added clips and the painting test of one row out
    // of the next.
    for (const auto& c : cases) {
        Scene s;
        c.change(s);
        EXPECT_EQ(s.targetAt(c.at), c.target) << c.what;
    }
}

// Records every input event heard on the stage as "type target id primary".
class InputLog {
  public:
    // Listening on the stage is enough because events travel up from their target, and e.target
    // still names the object that was hit. The listeners hold this, so the log must stay in place
    // while the player raises events.
    explicit InputLog(rt::Player& p) {
        using T = rt::EventType;
        for (T type : {T::TouchBegin, T::TouchMove, T::TouchEnd, T::TouchTap, T::MouseDown,
                       T::MouseMove, T::MouseUp, T::Click}) {
            p.stage().addEventListener(type, [this](rt::Event& e) {
                if (e.type == rt::EventType::TouchMove || e.type == rt::EventType::MouseMove) {
                    if (!withMoves) return;
                }
                // A touch with id 7 on clip a gives "touchBegin a 7 P". The last mark is P for the
                // primary point and - for any other; mouse events show id 0.
                lines.push_back(std::string(rt::eventTypeName(e.type)) + " " + nameOf(e.target) +
                                " " + std::to_string(e.touchPointID) +
                                (e.isPrimaryTouchPoint ? " P" : " -"));
            });
        }
    }
    // The swap leaves the log empty, so each call returns just what was heard since the one
    // before. Tests with several steps rely on this.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    // Read when an event arrives, so a test can switch it at any time. Off, it drops touch and
    // mouse moves from the log; the player still handles them.
    bool withMoves = true;
    std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

// Two clips side by side: a (0, 0)-(100, 100) and b (100, 0)-(200, 100).
class Touches : public ::testing::Test {
  protected:
    // Without the touch point mode the player raises no touch events, only mouse events. The log
    // is built before this runs and is already listening.
    void SetUp() override {
        h.player.stage().addChild(a);
        h.player.stage().addChild(b);
        h.player.setInputMode(rt::InputMode::TouchPoint);
    }
    // Declared first because p, the clips and the log are all built from its player.
    Harness h;
    rt::Player& p = h.player;
    std::shared_ptr<rt::MovieClip> a = boxClip(h.player, "a", {0, 0, 100, 100});
    std::shared_ptr<rt::MovieClip> b = boxClip(h.player, "b", {100, 0, 100, 100});
    InputLog log{h.player};
};

// Each touch event comes just before its mouse counterpart, and the tap and click follow the
// release. The id 7 shows that the caller's id is passed on as given.
TEST_F(Touches, ATapRaisesTouchAndMouseEventsForThePrimaryPoint) {
    p.touchBegin(7, {50, 50});
    p.touchEnd(7, {50, 50});
    EXPECT_EQ(log.take(), (Lines{"touchBegin a 7 P", "mouseDown a 7 P", "touchEnd a 7 P",
                                 "mouseUp a 7 P", "touchTap a 7 P", "click a 7 P"}));
}

// Finger 2 lands while finger 1 is still down, so it is not primary and has no mouse events. It
// still gets its own touchTap, since it begins and ends on b.
TEST_F(Touches, ASecondFingerRaisesTouchEventsOnly) {
    p.touchBegin(1, {50, 50});
    p.touchBegin(2, {150, 50});
    p.touchMove(2, {155, 55});
    p.touchEnd(2, {155, 55});
    p.touchEnd(1, {50, 50});
    EXPECT_EQ(log.take(),
              (Lines{"touchBegin a 1 P", "mouseDown a 1 P", "touchBegin b 2 -", "touchMove b 2 -",
                     "touchEnd b 2 -", "touchTap b 2 -", "touchEnd a 1 P", "mouseUp a 1 P",
                     "touchTap a 1 P", "click a 1 P"}));
    // With every finger up, the next touch is primary again.
    p.touchBegin(3, {150, 50});
    p.touchEnd(3, {150, 50});
    EXPECT_EQ(log.take(), (Lines{"touchBegin b 3 P", "mouseDown b 3 P", "touchEnd b 3 P",
                                 "mouseUp b 3 P", "touchTap b 3 P", "click b 3 P"}));
}

TEST_F(Touches, ATapOrAClickDependsOnlyOnWhereThePressBeganAndEnded) {
    // A small child's press slides: however far the finger or the mouse
    // moves, a press that ends on the object it began on taps it, and one
    // that ends on another object taps neither.
    log.withMoves = false;
    // Slides of the same length appear in both rows, so distance cannot decide the result: 20 px
    // from x 20 ends at 40, on a, but from x 90 it ends at 110, on b.
    const struct {
        double slide;  // px to the right, in five moves
        double fromX;  // where the press begins (a spans x 0..100, b 100..200)
        const char* endsOn;
    } cases[] = {
        {0, 20, "a"},  {20, 20, "a"}, {30, 20, "a"}, {60, 20, "a"},
        {20, 90, "b"}, {30, 90, "b"}, {60, 90, "b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.slide)) + " px from x " + std::to_string(int(c.fromX)));
        const std::string end = c.endsOn;
        const bool tap = end == "a";
        const rt::Point from{c.fromX, 50}, to{c.fromX + c.slide, 50};

        p.touchBegin(1, from);
        // Five equal moves: a 60 px slide from x 20 passes 32, 44, 56, 68 and 80. They also leave
        // the starting height by 2 px.
        for (int step = 1; step <= 5; ++step) p.touchMove(1, {from.x + c.slide * step / 5, 52});
        p.touchEnd(1, to);
        // The release is reported on the object under the finger at that moment, not on the one
        // where the press began.
        Lines touch{"touchBegin a 1 P", "mouseDown a 1 P", "touchEnd " + end + " 1 P",
                    "mouseUp " + end + " 1 P"};
        if (tap) touch.insert(touch.end(), {"touchTap a 1 P", "click a 1 P"});
        Lines got = log.take();
        // Ending on another object, the tap goes to what holds both (the
        // stage), never to either object.
        const auto notOnAOrB = [](const std::string& l) {
            // Takes two characters after the first space, so the name is compared with the space
            // that ends it. "click stage 1 P" gives "st" and is dropped; "click a 1 P" gives "a "
            // and is kept.
            const std::string target = l.substr(l.find(' ') + 1, 2);
            return target != "a " && target != "b ";
        };
        std::erase_if(got, notOnAOrB);
        EXPECT_EQ(got, touch) << "by touch";

        // The same slide with the mouse, which has no touch lines and reports id 0 as primary.
        p.mouseDown(from);
        for (int step = 1; step <= 5; ++step) p.mouseMove({from.x + c.slide * step / 5, 52});
        p.mouseUp(to);
        Lines mouse{"mouseDown a 0 P", "mouseUp " + end + " 0 P"};
        if (tap) mouse.push_back("click a 0 P");
        got = log.take();
        std::erase_if(got, notOnAOrB);
        EXPECT_EQ(got, mouse) << "by mouse";
    }
}

TEST_F(Touches, ADragThatEndsOnTheObjectItStartedOnIsAlsoATapOfIt) {
    log.withMoves = false;
    // The finger holds a at (20, 50), so at (300, 300) a stands at (280, 250) and is still under
    // it. The release therefore finds the object the press began on, although both are far from
    // the start.
    p.touchBegin(1, {20, 50});
    p.startTouchDrag(*a, 1);
    p.touchMove(1, {300, 300});  // a goes along under the finger
    p.touchEnd(1, {300, 300});
    EXPECT_EQ(log.take(), (Lines{"touchBegin a 1 P", "mouseDown a 1 P", "touchEnd a 1 P",
                                 "mouseUp a 1 P", "touchTap a 1 P", "click a 1 P"}));
}

TEST_F(Touches, BeginningOnOneObjectAndEndingOnAnotherTapsNeither) {
    p.touchBegin(1, {95, 50});
    p.touchEnd(1, {105, 50});  // a short way, onto b
    // Only a and b are ruled out; a tap or click on the stage, which holds both, is allowed.
    for (const std::string& line : log.take()) {
        EXPECT_FALSE(line.starts_with("touchTap a") || line.starts_with("touchTap b")) << line;
        EXPECT_FALSE(line.starts_with("click a") || line.starts_with("click b")) << line;
    }
}

TEST_F(Touches, TouchEventsOnlyInTouchPointModeMouseEventsAlways) {
    log.withMoves = false;
    for (rt::InputMode mode :
         {rt::InputMode::None, rt::InputMode::Gesture, rt::InputMode::TouchPoint}) {
        SCOPED_TRACE(int(mode));
        // The mode is switched on a running player between touches. It decides on touch events
        // alone: in the other two modes the finger still raises mouse events, with its touch id 1.
        p.setInputMode(mode);
        p.touchBegin(1, {50, 50});
        p.touchEnd(1, {50, 50});
        if (mode == rt::InputMode::TouchPoint)
            EXPECT_EQ(log.take(), (Lines{"touchBegin a 1 P", "mouseDown a 1 P", "touchEnd a 1 P",
                                         "mouseUp a 1 P", "touchTap a 1 P", "click a 1 P"}));
        else
            EXPECT_EQ(log.take(), (Lines{"mouseDown a 1 P", "mouseUp a 1 P", "click a 1 P"}));

        // A mouse raises mouse events alone, in every mode.
        p.mouseDown({150, 50});
        p.mouseMove({160, 60});
        p.mouseUp({160, 60});
        EXPECT_EQ(log.take(), (Lines{"mouseDown b 0 P", "mouseUp b 0 P", "click b 0 P"}));
        p.mouseDown({150, 50});
        p.mouseUp({50, 50});  // released elsewhere: no click on either
        const Lines lines = log.take();
        // Stops the test before the indexing below if lines are lacking. The count is a minimum
        // because a click on the stage may follow the two expected lines.
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[0], "mouseDown b 0 P");
        EXPECT_EQ(lines[1], "mouseUp a 0 P");
        for (const std::string& line : lines)
            EXPECT_FALSE(line == "click a 0 P" || line == "click b 0 P") << line;
    }
}

TEST_F(Touches, MouseMovesReachTheObjectUnderThePointer) {
    p.mouseMove({150, 50});
    p.touchBegin(1, {50, 50});
    p.touchMove(1, {60, 50});
    p.touchBegin(2, {150, 50});
    p.touchMove(2, {160, 50});  // not primary: no mouse move
    EXPECT_EQ(log.take(),
              (Lines{"mouseMove b 0 P", "touchBegin a 1 P", "mouseDown a 1 P", "touchMove a 1 P",
                     "mouseMove a 1 P", "touchBegin b 2 -", "touchMove b 2 -"}));
    // The pointer follows the mouse and the primary finger. Finger 2 moved last, to (160, 50), yet
    // the pointer stays where finger 1 went.
    EXPECT_EQ(p.pointer(), (rt::Point{60, 50}));
}

// --- drags ---

class Drags : public ::testing::Test {
  protected:
    // The knob's box starts at its own origin, so its x and y are its top left corner on the
    // stage.
    void SetUp() override {
        knob->setPosition({100, 200});
        h.player.stage().addChild(knob);
        h.player.setInputMode(rt::InputMode::TouchPoint);
    }
    Harness h;
    rt::Player& p = h.player;
    // A 20 x 20 knob at (100, 200).
    std::shared_ptr<rt::MovieClip> knob = boxClip(h.player, "knob", {0, 0, 20, 20});
};

TEST_F(Drags, ABoundedDragKeepsTheObjectInItsRectangle) {
    p.touchBegin(1, {105, 205});
    // The rectangle limits the knob's position, not its box or the finger: x stays in 100..101 and
    // y in 100..400. The finger holds the knob 5 px in from its corner on both axes.
    p.startTouchDrag(*knob, 1, false, rt::Rect{100, 100, 1, 300});  // a vertical track
    EXPECT_EQ(knob->x(), 100) << "not centred: no jump";
    EXPECT_EQ(knob->y(), 200);
    const struct {
        rt::Point finger;
        double x, y;
    } moves[] = {
        {{105, 255}, 100, 250}, {{400, 255}, 101, 250}, {{-50, 255}, 100, 250},
        {{105, 900}, 100, 400}, {{105, -50}, 100, 100}, {{106, 305}, 101, 300},
    };
    // Each position is the finger less the hold of (5, 5), then limited: (400, 255) gives (395,
    // 250), held to (101, 250). It is worked out anew from the finger, so an earlier limit leaves
    // no trace.
    for (const auto& m : moves) {
        p.touchMove(1, m.finger);
        EXPECT_EQ(knob->x(), m.x) << m.finger.x << "," << m.finger.y;
        EXPECT_EQ(knob->y(), m.y) << m.finger.x << "," << m.finger.y;
        EXPECT_GE(knob->x(), 100);
        EXPECT_LE(knob->x(), 101);
    }
    // Held at the end of the track while the finger runs on, then started
    // again (as a handler of every move would): the hold is kept, so the
    // knob comes back only with the finger.
    p.touchMove(1, {105, 900});
    EXPECT_EQ(knob->y(), 400);
    // Measuring the hold again here would give 900 - 400 = 500 in y, and the next move to 355
    // would throw the knob to the top of the track at 100. With the old hold of 5 it lands on 350.
    p.startTouchDrag(*knob, 1, false, rt::Rect{100, 100, 1, 300});
    EXPECT_EQ(knob->y(), 400);
    p.touchMove(1, {105, 355});
    EXPECT_EQ(knob->x(), 100);
    EXPECT_EQ(knob->y(), 350);
}

TEST_F(Drags, AFreeDragKeepsWhereTheFingerHeldTheObject) {
    // The hold is (15, 12), so the finger at (145, 252) puts the knob at (130, 240). Starting the
    // drag does not move it.
    p.touchBegin(1, {115, 212});
    p.startTouchDrag(*knob, 1);
    EXPECT_EQ(knob->x(), 100);
    EXPECT_EQ(knob->y(), 200);
    p.touchMove(1, {145, 252});
    EXPECT_EQ(knob->x(), 130);
    EXPECT_EQ(knob->y(), 240);
    EXPECT_TRUE(p.isDragging(*knob));

    // Starting the running drag again keeps its offset: no jump, same hold.
    p.startTouchDrag(*knob, 1);
    EXPECT_EQ(knob->x(), 130);
    EXPECT_EQ(knob->y(), 240);
    p.touchMove(1, {155, 262});
    EXPECT_EQ(knob->x(), 140);
    EXPECT_EQ(knob->y(), 250);

    // Once stopped, the knob stays at its last place whatever the finger does, though the touch
    // itself is still down.
    p.stopTouchDrag(*knob, 1);
    EXPECT_FALSE(p.isDragging(*knob));
    p.touchMove(1, {300, 300});
    EXPECT_EQ(knob->x(), 140);
}

TEST_F(Drags, ADragInAScaledParentMovesInTheParentsCoordinates) {
    auto tray = std::make_shared<rt::MovieClip>(p);
    tray->setPosition({300, 300});
    tray->setScale(2);
    h.player.stage().addChild(tray);
    tray->addChild(knob);  // knob (100, 200) in the tray: (500, 700) on the stage
    p.touchBegin(1, {510, 710});
    p.startTouchDrag(*knob, 1);
    // The finger moves (20, 40) on the stage, which is (10, 20) inside a tray at scale 2. Adding
    // the stage distance unconverted would put the knob at (120, 240).
    p.touchMove(1, {530, 750});
    EXPECT_EQ(knob->x(), 110);
    EXPECT_EQ(knob->y(), 220);
}

TEST_F(Drags, TwoFingersDragTwoObjectsAtOnce) {
    auto other = boxClip(p, "other", {0, 0, 20, 20});
    other->setPosition({500, 200});
    p.stage().addChild(other);
    // Each finger holds its object at (10, 10) from its corner, so every expected position below
    // is the finger's less 10.
    p.touchBegin(1, {110, 210});
    p.touchBegin(2, {510, 210});
    p.startTouchDrag(*knob, 1);
    p.startTouchDrag(*other, 2);
    p.touchMove(1, {120, 230});
    p.touchMove(2, {490, 215});
    EXPECT_EQ(knob->x(), 110);
    EXPECT_EQ(knob->y(), 220);
    EXPECT_EQ(other->x(), 480);
    EXPECT_EQ(other->y(), 205);

    // Stopping is per touch point.
    p.stopTouchDrag(*knob, 2);  // knob is not dragged by finger 2: nothing changes
    EXPECT_TRUE(p.isDragging(*knob));
    p.stopTouchDrag(*knob, 1);
    // Finger 1 no longer moves anything, while finger 2 goes on dragging other to (490, 215).
    p.touchMove(1, {200, 300});
    p.touchMove(2, {500, 225});
    EXPECT_EQ(knob->x(), 110);
    EXPECT_EQ(knob->y(), 220);
    EXPECT_EQ(other->x(), 490);
    EXPECT_EQ(other->y(), 215);
}

TEST_F(Drags, APointerDragFollowsTheMouse) {
    // startDrag is given no point and takes the hold from the current pointer, so this move must
    // come first. The hold is (4, 3), and (154, 183) then gives (150, 180).
    p.mouseMove({104, 203});
    p.startDrag(*knob);
    EXPECT_EQ(knob->x(), 100);
    p.mouseMove({154, 183});
    EXPECT_EQ(knob->x(), 150);
    EXPECT_EQ(knob->y(), 180);
    p.stopDrag();
    p.mouseMove({0, 0});
    EXPECT_EQ(knob->x(), 150);
    EXPECT_FALSE(p.isDragging(*knob));

    // The pointer is at (0, 0), away from the knob at (150, 180), and the hold is taken all the
    // same. The next move would lead to (654, 683), which is limited to the far corner (200, 200),
    // an allowed position.
    p.startDrag(*knob, false, rt::Rect{0, 0, 200, 200});
    p.mouseMove({504, 503});
    EXPECT_EQ(knob->x(), 200);
    EXPECT_EQ(knob->y(), 200);
}

TEST(HitTestObject, OverlapOfStageBoundsShownOrHidden) {
    Harness h;
    rt::Player& p = h.player;
    auto a = boxClip(p, "a", {0, 0, 100, 100});
    p.stage().addChild(a);
    auto farAway = boxClip(p, "farAway", {300, 300, 10, 10});
    auto overlapping = boxClip(p, "overlapping", {90, 90, 50, 50});
    auto hidden = boxClip(p, "hidden", {50, 50, 10, 10});
    hidden->setVisible(false);
    // Far off in its own coordinates, over a on the stage.
    auto shifted = std::make_shared<rt::MovieClip>(p);
    // Inner's (350, 10) becomes (50, 10) on the stage, inside a, so a hit depends on counting the
    // parent's offset.
    shifted->setPosition({-300, 0});
    auto inner = boxClip(p, "inner", {350, 10, 10, 10});
    shifted->addChild(inner);
    // Near in its own coordinates, off a on the stage.
    auto scaled = std::make_shared<rt::MovieClip>(p);
    scaled->setScale(4);
    scaled->setPosition({20, 0});
    auto big = boxClip(p, "big", {30, 30, 5, 5});  // (140, 120)-(160, 140) on the stage
    scaled->addChild(big);
    // Inner and big reach the stage through shifted and scaled. The boxes being compared are those
    // on the stage, with every parent's position and scale applied.
    for (auto& o : {farAway, overlapping, hidden, shifted, scaled}) p.stage().addChild(o);

    const struct {
        const rt::DisplayObject* other;
        bool hit;
    } cases[] = {{farAway.get(), false},
                 {overlapping.get(), true},
                 {hidden.get(), true},
                 {inner.get(), true},
                 {big.get(), false}};
    // Asked both ways round, since the answer must not depend on which object is asked.
    for (const auto& c : cases) {
        EXPECT_EQ(a->hitTestObject(*c.other), c.hit) << c.other->name();
        EXPECT_EQ(c.other->hitTestObject(*a), c.hit) << c.other->name();
    }
}

}  // namespace
