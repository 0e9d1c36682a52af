// Events: listener identity, changes to the listeners during a dispatch,
// the order of per-frame checks, and input bubbling to the stage.
#include <gtest/gtest.h>

#include <functional>

#include "tests/test_support.h"

namespace {

using rt_test::boxClip;
using rt_test::clipAt;
using rt_test::Harness;
using rt_test::library;
using rt_test::symbol;

// Writes its name to a shared list when it hears an event; may act then.
class Ear : public rt::Object {
  public:
    // The list is kept by pointer and shared among the ears of a test, so it must outlive them.
    // Sharing one list is what makes the order of calls visible.
    Ear(std::string name, std::vector<std::string>& heard)
        : name_(std::move(name)), heard_(&heard) {}
    void hear(rt::Event&) {
        // The name is written before the action runs, so the record shows the order of calls even
        // when the action changes the listeners.
        heard_->push_back(name_);
        if (onHear) onHear();
    }
    // Same owner and signature as hear but another handler, to tell whether the handler is part of
    // a listener's identity.
    void hearToo(rt::Event&) { heard_->push_back(name_ + " too"); }
    std::function<void()> onHear;

  private:
    std::string name_;
    std::vector<std::string>* heard_;
};

// Where listeners attach: an ordinary event on a dispatcher, or the per-frame
// check of a display object (in the player's one table).
enum class Kind { Ordinary, PerFrame };

// Lets one test body run for both kinds: the tests add, remove and fire without knowing whether a
// frame or a hand-made event does the calling.
class Source {
  public:
    explicit Source(Kind kind) : kind_(kind) {}
    rt::EventType type() const {
        return kind_ == Kind::PerFrame ? rt::EventType::EnterFrame : rt::EventType::Click;
    }
    void add(Ear& ear) { target_->addEventListener(type(), &ear, &Ear::hear); }
    void remove(Ear& ear) { target_->removeEventListener(type(), &ear, &Ear::hear); }
    bool has(Ear& ear) const { return target_->hasEventListener(type(), &ear, &Ear::hear); }
    void fire() {
        // Per-frame checks are called by the player, so one frame is run; an ordinary event is
        // dispatched straight to the target.
        if (kind_ == Kind::PerFrame) {
            h_.player.runFrames(1);
        } else {
            rt::Event e;
            e.type = type();
            target_->dispatchEvent(e);
        }
    }

  private:
    Kind kind_;
    // Declared before target_, whose initialiser needs its player.
    Harness h_;
    // Not on the display: per-frame checks run for it all the same.
    std::shared_ptr<rt::MovieClip> target_ = std::make_shared<rt::MovieClip>(h_.player);
};

class Listeners : public ::testing::TestWithParam<Kind> {
  protected:
    // The swap leaves the shared list empty, so each expectation sees just what was heard since
    // the previous one.
    std::vector<std::string> takeHeard() {
        std::vector<std::string> out;
        out.swap(heard);
        return out;
    }
    std::shared_ptr<Ear> ear(const char* name) { return std::make_shared<Ear>(name, heard); }
    // Declared before source, so it is destroyed after it and the ears' pointer stays valid for as
    // long as the source exists.
    std::vector<std::string> heard;
    // GoogleTest sets the parameter before it builds the fixture, so it can already be read in a
    // member initialiser.
    Source source{GetParam()};
};

using Heard = std::vector<std::string>;

TEST_P(Listeners, IdentityIsOwnerAndHandler) {
    auto a = ear("a"), b = ear("b"), stranger = ear("stranger");
    source.add(*a);
    source.add(*a);  // the same listener again: nothing changes
    source.add(*b);
    EXPECT_TRUE(source.has(*a));
    EXPECT_FALSE(source.has(*stranger));
    source.fire();
    EXPECT_EQ(takeHeard(), (Heard{"a", "b"}));

    source.remove(*stranger);  // not attached: nothing changes
    source.fire();
    EXPECT_EQ(takeHeard(), (Heard{"a", "b"}));

    source.remove(*a);
    // A second removal finds nothing and is ignored. As adding twice attached only once, the first
    // removal was already enough.
    source.remove(*a);
    EXPECT_FALSE(source.has(*a));
    source.fire();
    EXPECT_EQ(takeHeard(), (Heard{"b"}));

    // Added again, it comes after the listeners that stayed.
    source.add(*a);
    source.fire();
    EXPECT_EQ(takeHeard(), (Heard{"b", "a"}));
}

TEST_P(Listeners, AnotherHandlerOfTheSameOwnerIsAnotherListener) {
    // A target of its own is needed here, because the source attaches and removes hear alone; only
    // the event type is taken from it.
    auto a = ear("a");
    Harness h;
    auto target = std::make_shared<rt::MovieClip>(h.player);
    const rt::EventType type = source.type();
    target->addEventListener(type, a.get(), &Ear::hear);
    target->addEventListener(type, a.get(), &Ear::hearToo);
    target->addEventListener(type, a.get(), &Ear::hear);
    // One removal must undo both adds of hear. If repeats were counted, hear would still be
    // attached here and would be heard below.
    target->removeEventListener(type, a.get(), &Ear::hear);
    EXPECT_TRUE(target->hasEventListener(type, a.get(), &Ear::hearToo));
    EXPECT_FALSE(target->hasEventListener(type, a.get(), &Ear::hear));
    if (GetParam() == Kind::PerFrame) {
        h.player.runFrames(1);
    } else {
        rt::Event e;
        e.type = type;
        target->dispatchEvent(e);
    }
    EXPECT_EQ(takeHeard(), (Heard{"a too"}));
}

// Per-frame listeners of all objects share the player's one table, so an answer must look at which
// object they belong to and not just at owner and handler.
TEST_P(Listeners, HasEventListenerAnswersForItsOwnDispatcherOnly) {
    Harness h;
    auto one = std::make_shared<rt::MovieClip>(h.player);
    auto two = std::make_shared<rt::MovieClip>(h.player);
    auto a = ear("a");
    const rt::EventType type = source.type();
    // Without an owner and handler the question is whether the object has any listener of this
    // type.
    EXPECT_FALSE(one->hasEventListener(type));
    one->addEventListener(type, a.get(), &Ear::hear);
    EXPECT_TRUE(one->hasEventListener(type));
    EXPECT_TRUE(one->hasEventListener(type, a.get(), &Ear::hear));
    EXPECT_FALSE(two->hasEventListener(type));
    EXPECT_FALSE(two->hasEventListener(type, a.get(), &Ear::hear));
    two->removeEventListener(type, a.get(), &Ear::hear);  // not on two: nothing changes
    EXPECT_TRUE(one->hasEventListener(type, a.get(), &Ear::hear));
    one->removeEventListener(type, a.get(), &Ear::hear);
    EXPECT_FALSE(one->hasEventListener(type));
}

TEST_P(Listeners, OneAddedDuringADispatchIsFirstCalledByTheNext) {
    auto a = ear("a"), b = ear("b");
    source.add(*a);
    // Runs at each dispatch. In the second one both adds find their listener attached already, so
    // the order stays a, b.
    a->onHear = [&] {
        source.add(*b);
        source.add(*a);  // already attached: still once
    };
    source.fire();
    EXPECT_EQ(takeHeard(), (Heard{"a"}));
    source.fire();
    EXPECT_EQ(takeHeard(), (Heard{"a", "b"}));
}

TEST_P(Listeners, OneRemovedDuringADispatchIsNotCalledLaterInIt) {
    auto a = ear("a"), b = ear("b"), c = ear("c");
    source.add(*a);
    source.add(*b);
    source.add(*c);
    a->onHear = [&] {
        source.remove(*b);
        // Clearing the action makes it act in the first dispatch only; the second fire then shows
        // that b stays removed.
        a->onHear = nullptr;
    };
    source.fire();
    EXPECT_EQ(takeHeard(), (Heard{"a", "c"}));
    source.fire();
    EXPECT_EQ(takeHeard(), (Heard{"a", "c"}));

    // Removing itself: the rest still hear this dispatch.
    a->onHear = [&] { source.remove(*a); };
    // The listener in the middle of its own call disappears. It was already written down, and c
    // must not be skipped although the list shrank in front of it.
    source.fire();
    EXPECT_EQ(takeHeard(), (Heard{"a", "c"}));
    source.fire();
    EXPECT_EQ(takeHeard(), (Heard{"c"}));

    // Removed and added again in one dispatch: a new listener, heard from the next one.
    a->onHear = nullptr;
    // From here the order is c, a, b: c stayed attached while the other two were taken off and are
    // added behind it.
    source.add(*a);
    source.add(*b);
    // c is called first, so b is taken off and put back before its turn. Keeping its old turn
    // would give c, a, b at once; as a new listener it is left out until the next dispatch.
    c->onHear = [&] {
        source.remove(*b);
        source.add(*b);
        c->onHear = nullptr;
    };
    source.fire();
    EXPECT_EQ(takeHeard(), (Heard{"c", "a"}));
    source.fire();
    EXPECT_EQ(takeHeard(), (Heard{"c", "a", "b"}));
}

INSTANTIATE_TEST_SUITE_P(Kinds, Listeners, ::testing::Values(Kind::Ordinary, Kind::PerFrame),
                         [](const auto& info) {
                             // The kind becomes the ending of each test's name, in place of a bare
                             // number.
                             return info.param == Kind::PerFrame ? "PerFrame" : "Ordinary";
                         });

TEST(PerFrameChecks, RunInRegistrationOrderOnOrOffTheDisplay) {
    Harness h;
    std::vector<std::string> heard;
    auto onStage = boxClip(h.player, "onStage", {0, 0, 10, 10});
    auto deep = boxClip(h.player, "deep", {0, 0, 10, 10});
    auto offStage = boxClip(h.player, "offStage", {0, 0, 10, 10});
    // A shape and not a clip: per-frame checks work for display objects without a timeline too.
    auto plain = std::make_shared<rt::Shape>(h.player);
    h.player.stage().addChild(onStage);
    onStage->addChild(deep);
    auto a = std::make_shared<Ear>("a", heard), b = std::make_shared<Ear>("b", heard),
         c = std::make_shared<Ear>("c", heard), d = std::make_shared<Ear>("d", heard);
    // Registered in an order unlike the display's.
    deep->addEventListener(rt::EventType::EnterFrame, c.get(), &Ear::hear);
    offStage->addEventListener(rt::EventType::EnterFrame, a.get(), &Ear::hear);
    plain->addEventListener(rt::EventType::EnterFrame, d.get(), &Ear::hear);
    onStage->addEventListener(rt::EventType::EnterFrame, b.get(), &Ear::hear);
    // Two frames, so the whole round must appear twice, in the same order.
    h.player.runFrames(2);
    EXPECT_EQ(heard, (Heard{"c", "a", "d", "b", "c", "a", "d", "b"}));
    heard.clear();

    // Moving objects on or off the display does not reorder them.
    h.player.stage().addChild(offStage);
    // The local pointer keeps the clip alive off the display, so its listener c is still called,
    // and still first.
    onStage->removeChild(*deep);
    h.player.runFrames(1);
    EXPECT_EQ(heard, (Heard{"c", "a", "d", "b"}));
}

// stage > root > panel (100, 0) > button (20, 10): rect (0, 0, 50, 50)
class Bubbling : public ::testing::Test {
  protected:
    // Each symbol places the next one inside it, so the button's own corner lies at (120, 10) on
    // the stage. Every object from the button up to the stage gets a listener that writes down who
    // heard the tap, its target and the local position.
    void SetUp() override {
        auto main = symbol("Main", 1);
        main.placements = {clipAt("panel", "Panel", 1, 1, 100, 0)};
        auto panel = symbol("Panel", 1);
        panel.placements = {clipAt("button", "Button", 1, 1, 20, 10)};
        auto button = symbol("Button", 1);
        button.placements = {rt_test::boxAt("face", {0, 0, 50, 50}, 1, 1)};
        h = std::make_unique<Harness>(library({main, panel, button}));
        h->player.start();
        h->player.setInputMode(rt::InputMode::TouchPoint);
        root = h->player.root();
        panelClip = root->child("panel");
        buttonClip = panelClip->child("button");
        // Fatal on failure, so the listeners are not attached through a null pointer.
        ASSERT_TRUE(buttonClip);
        for (rt::DisplayObject* o : {static_cast<rt::DisplayObject*>(buttonClip.get()),
                                     static_cast<rt::DisplayObject*>(panelClip.get()),
                                     static_cast<rt::DisplayObject*>(root.get()),
                                     static_cast<rt::DisplayObject*>(&h->player.stage())}) {
            o->addEventListener(rt::EventType::TouchTap, [this](rt::Event& e) {
                // The current target changes at each step of the climb, while the target stays the
                // object that was touched. The local position is given in the current target's
                // coordinates.
                auto* current = static_cast<rt::DisplayObject*>(e.currentTarget);
                heard.push_back(current->name() + " hears " + rt_test::nameOf(e.target) + " at " +
                                std::to_string(int(e.localX)) + "," +
                                std::to_string(int(e.localY)));
                // Comes after the entry is written, so the object that stops the climb is itself
                // still in the record.
                if (stopAt == current) e.stopPropagation();
            });
        }
    }
    void tap(rt::Point p) {
        // Begin and end use the same finger and the same point, which makes one tap.
        h->player.touchBegin(1, p);
        h->player.touchEnd(1, p);
    }
    std::unique_ptr<Harness> h;
    std::shared_ptr<rt::MovieClip> root, panelClip, buttonClip;
    std::vector<std::string> heard;
    // Null means the climb is never stopped, as a current target is never null.
    const rt::DisplayObject* stopAt = nullptr;
};

TEST_F(Bubbling, ATapGoesFromTheTouchedClipUpToTheStage) {
    tap({125, 15});
    // The button reads 125 - 100 - 20 = 5 and 15 - 10 = 5, the panel 125 - 100 = 25. The shape
    // under the finger is the button's face, yet the target is the clip that holds it.
    EXPECT_EQ(heard, (Heard{"button hears button at 5,5", "panel hears button at 25,15",
                            "root hears button at 125,15", "stage hears button at 125,15"}));
}

TEST_F(Bubbling, StopPropagationEndsTheClimb) {
    // Stopped halfway, so the record must show both sides: the panel still hears the tap, while
    // the root and the stage do not.
    stopAt = panelClip.get();
    tap({125, 15});
    EXPECT_EQ(heard, (Heard{"button hears button at 5,5", "panel hears button at 25,15"}));
}

TEST_F(Bubbling, ATapOnNothingReachesTheStageAlone) {
    // The button covers x 120 to 170 and y 10 to 60, so nothing is drawn here. The stage becomes
    // the target itself, and even the root, which is not under the point, hears nothing.
    tap({600, 600});
    EXPECT_EQ(heard, (Heard{"stage hears stage at 600,600"}));
}

}  // namespace
