// Lifetimes: every registration ends with the object whose code it calls;
// an object removed during its own handler lives until the handler returns;
// loaders that fail or die raise nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/test_support.h"

namespace {

using rt_test::boxAt;
using rt_test::clipAt;
using rt_test::Harness;
using rt_test::library;
using rt_test::symbol;

// The root holds "page" on frame 1 only and stops on each of its two frames.
// The page holds a "button" clip covering (0, 0)-(100, 100).
std::shared_ptr<rt::Library> pageLibrary(const std::string& pageClass) {
    // Both timelines have two frames, but for different ends: the root needs a second frame
    // without the page, and the page needs one for a script that runs after its first. The button
    // spans both page frames, so child("button") is found on either.
    auto main = symbol("Main", 2);
    main.stops = {1, 2};
    main.placements = {clipAt("page", "Page", 1, 1)};
    auto page = symbol("Page", 2, pageClass);
    page.placements = {clipAt("button", "Button", 1, 2)};
    auto button = symbol("Button", 1);
    button.placements = {boxAt("face", {0, 0, 100, 100}, 1, 1)};
    return library({main, page, button});
}

// A snapshot of what is registered with a player. Tests take one before the page exists and
// compare it with one taken after the page is gone, so a single leftover of any kind breaks the
// equality.
struct Counts {
    std::size_t timers, accelerometers, listeners;
    bool operator==(const Counts&) const = default;
};
Counts counts(const rt::Player& p) {
    return {p.liveTimers(), p.liveAccelerometers(), p.liveListeners()};
}
// Lets a failed EXPECT_EQ on two Counts print readable numbers; GoogleTest finds the operator
// because it sits in the same namespace as the type.
std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << c.timers << " timers, " << c.accelerometers << " accelerometers, " << c.listeners
              << " listeners";
}

// A page that, on its set-up, leaves something of every kind pending: a
// started timer, a per-frame check, an accelerometer listener, a playing
// sound's completion, a key listener and a tap listener on its button.
// It also listens to a timer and a clip that outlive it: its root, and a
// timer someone else holds.
class Armed : public rt::MovieClip {
  public:
    // Registers only the frame script here. The listeners wait for setUp, which needs the page to
    // have its button and to be below a root.
    Armed(rt::Player& p, std::shared_ptr<rt::Timer> shared)
        : MovieClip(p), shared_(std::move(shared)) {
        addFrameScript(1, &Armed::setUp);
    }

  private:
    void setUp() {
        // Holds the two-frame page on frame 1, so the playhead does not come round to the set-up
        // script a second time.
        stop();
        // The listener goes on first, then the page drops its own share. From here only the test
        // keeps the timer alive, so the registration sits on an object that outlives the page. A
        // null pointer from the factory would be dereferenced here.
        shared_->addEventListener(rt::EventType::TimerComplete, this, &Armed::heard);
        shared_.reset();
        player().root()->addEventListener(rt::EventType::Click, this, &Armed::heard);
        // A lambda carries no object of its own to tie the listener to, so the page is passed as
        // the last argument. The captured pointer must not be used after the page ends, and that
        // argument is what links the two lifetimes.
        player().application().addEventListener(
            rt::EventType::Deactivate, [this](rt::Event& e) { heard(e); }, this);
        // Due at about 2000, before the shared timer's 3000. Both fall between the removal at 100
        // and the advance to 5000, so both are still pending when the page goes.
        timer_ = std::make_shared<rt::Timer>(player(), 2000);
        timer_->addEventListener(rt::EventType::TimerComplete, this, &Armed::heard);
        timer_->start();
        addEventListener(rt::EventType::EnterFrame, this, &Armed::heard);
        sensor_ = std::make_shared<rt::Accelerometer>(player());
        sensor_->addEventListener(rt::EventType::AccelerometerUpdate, this, &Armed::heard);
        voice_ = std::make_shared<rt::Sound>(player(), "voice", "voice.mp3");
        // The listener is put on what play() returns, which the page does not keep; voice_ holds
        // only the sound itself.
        voice_->play()->addEventListener(rt::EventType::SoundComplete, this, &Armed::heard);
        player().application().addEventListener(rt::EventType::KeyDown, this, &Armed::heard);
        child("button")->addEventListener(rt::EventType::TouchTap, this, &Armed::heard);
    }
    void heard(rt::Event& e) {
        // Touches the page's own state, so that a call after its end shows.
        ++calls_;
        // The test cuts the event name out of this text by position, so the prefix must stay
        // twelve characters long and a space must follow the name.
        trace(std::string("armed heard ") + rt::eventTypeName(e.type) + " " + name());
    }
    // Empty once setUp has run; it only carries the timer from the constructor to the frame
    // script.
    std::shared_ptr<rt::Timer> shared_;
    std::shared_ptr<rt::Timer> timer_;
    std::shared_ptr<rt::Accelerometer> sensor_;
    std::shared_ptr<rt::Sound> voice_;
    int calls_ = 0;
};

// Kept is the control case: it proves that the events sent later do reach a living page, so
// silence in the other two cases means something.
enum class Removal { Kept, LeftItsSpan, RemovedByCode };

class PendingRegistrations : public ::testing::TestWithParam<Removal> {};

// Counts the registrations before the page, with it and after its removal, then fires every source
// the page listened to and looks at the traces. A removed page must add none, while a kept one
// must report all eight kinds.
TEST_P(PendingRegistrations, EndWithTheRemovedPage) {
    // The timer someone else holds is made with the player, after the registry.
    auto sharedSlot = std::make_shared<std::weak_ptr<rt::Timer>>();
    // The factory has to be registered before the harness is built, yet the timer needs the
    // harness's player. The slot bridges that gap: it is captured empty, filled below, and read
    // when the page is made. Being weak, it does not add an owner to the timer.
    rt::ClassRegistry classes;
    classes.add("Armed", [sharedSlot](rt::Player& p) {
        return std::make_shared<Armed>(p, sharedSlot->lock());
    });
    Harness h(pageLibrary("Armed"), classes);
    auto shared = std::make_shared<rt::Timer>(h.player, 3000);
    *sharedSlot = shared;
    h.player.setInputMode(rt::InputMode::TouchPoint);
    // Taken after the shared timer is made and before the page is, so the differences below belong
    // to the page alone.
    const Counts before = counts(h.player);
    h.player.start();
    shared->start();
    // Weak, so that the test watches the page without prolonging its life.
    std::weak_ptr<rt::MovieClip> page = h.player.root()->child("page");
    ASSERT_FALSE(page.expired());
    // One more, not two: the shared timer was already counted in the snapshot although it had not
    // been started, so the increase is the page's own timer.
    EXPECT_EQ(h.player.liveTimers(), before.timers + 1);
    EXPECT_EQ(h.player.liveAccelerometers(), before.accelerometers + 1);
    // per frame, key, deactivation, tap on the button, click on the root
    EXPECT_EQ(h.player.liveListeners(), before.listeners + 5);

    // Early enough that neither timer nor the sound has finished, so their completions are still
    // to come when the page is removed.
    h.player.advanceTo(100);
    switch (GetParam()) {
        case Removal::Kept:
            break;
        case Removal::LeftItsSpan:
            // The page is placed on frame 1 only, so moving to frame 2 takes it off without any
            // call that names it.
            h.player.root()->gotoAndStop(2);
            break;
        case Removal::RemovedByCode:
            // The temporary shared pointer from lock() keeps the page alive to the end of this
            // statement, hence through the whole of removeChild, and then lets go.
            h.player.root()->removeChild(*page.lock());
            break;
    }
    const bool removed = GetParam() != Removal::Kept;
    // Expiry shows that none of the pending registrations owns the page: a listener holding a
    // shared pointer would keep it here.
    EXPECT_EQ(page.expired(), removed);
    if (removed) {
        EXPECT_EQ(counts(h.player), before);
    }
    // The kept page, and a removed one before its removal, may already have traced per-frame
    // events; only entries from this index on are judged.
    const auto heardBefore = h.traces().size();

    // Past every one of them.
    h.player.advanceTo(5000);
    h.player.accelerometerUpdate(0, 0, 1);
    h.player.keyDown(rt::Key::Left);
    h.player.deactivate();
    rt::Event click;
    click.type = rt::EventType::Click;
    // Dispatched straight to the root, because the page's Click listener sits there and not on the
    // button.
    h.player.root()->dispatchEvent(click);
    // The point lies inside the button's 100 by 100 face, so a begin and end there make a tap on
    // it.
    h.player.touchBegin(1, {50, 50});
    h.player.touchEnd(1, {50, 50});
    h.player.runFrames(1);

    // What the page heard from then on.
    const auto traces = h.traces();
    // A set, since the per-frame event repeats and only the kinds matter here.
    std::set<std::string> kinds;
    for (std::size_t i = heardBefore; i < traces.size(); ++i) {
        const std::string& t = traces[i];
        // For "armed heard keyDown page" the search from index 12 finds the space at 19, and 19 -
        // 12 = 7 characters give "keyDown".
        if (t.starts_with("armed heard ")) kinds.insert(t.substr(12, t.find(' ', 12) - 12));
    }
    if (removed) {
        // Stricter than the check on kinds: no trace of any sort may appear once the page is gone.
        EXPECT_EQ(traces.size(), heardBefore);
        EXPECT_TRUE(kinds.empty());
    } else {
        EXPECT_EQ(kinds, (std::set<std::string>{"enterFrame", "timerComplete", "soundComplete",
                                                "accelerometerUpdate", "keyDown", "deactivate",
                                                "click", "touchTap"}));
        // The set folds both timers into one "timerComplete", so they are counted separately; a
        // lost shared timer would otherwise go unnoticed.
        const auto timerCalls = std::count_if(traces.begin(), traces.end(), [](auto& t) {
            return t.starts_with("armed heard timerComplete");
        });
        EXPECT_EQ(timerCalls, 2) << "its own timer and the shared one";
    }
    // The page's sound plays out either way.
    const auto lines = h.lines();
    // The page held the only shown pointer to this sound, yet its end is still logged after
    // removal: playback belongs to the player, and just the page's listener ends.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "end voice"), 1);
}

// The last argument supplies the suffix of each test's name, which must be unique and made of
// characters GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Removals, PendingRegistrations,
                         ::testing::Values(Removal::Kept, Removal::LeftItsSpan,
                                           Removal::RemovedByCode),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Removal::Kept:
                                     return "Kept";
                                 case Removal::LeftItsSpan:
                                     return "LeftItsSpan";
                                 case Removal::RemovedByCode:
                                     return "RemovedByCode";
                             }
                             return "?";
                         });

// What calls the page's handler that moves the root timeline on.
enum class Trigger {
    Tap,
    Click,
    Timer,
    PerFrame,
    // The one trigger that needs the page to play on, since its script sits on the page's frame 2.
    FrameScript,
    SoundEnd,
    Key,
    Accelerometer,
    // The listener is added while the page is still being constructed, when no shared pointer to
    // it exists yet. Its registration must protect and release the page just as a later one does.
    KeyFromConstructor,
};

const char* triggerName(Trigger t) {
    switch (t) {
        case Trigger::Tap:
            return "Tap";
        case Trigger::Click:
            return "Click";
        case Trigger::Timer:
            return "Timer";
        case Trigger::PerFrame:
            return "PerFrame";
        case Trigger::FrameScript:
            return "FrameScript";
        case Trigger::SoundEnd:
            return "SoundEnd";
        case Trigger::Key:
            return "Key";
        case Trigger::Accelerometer:
            return "Accelerometer";
        case Trigger::KeyFromConstructor:
            return "KeyFromConstructor";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// A page whose handler sends the root timeline to frame 2, where the page
// is not placed, and then carries on with its own state and children.
class Leaver : public rt::MovieClip {
  public:
    Leaver(rt::Player& p, Trigger t) : MovieClip(p), trigger_(t) {
        addFrameScript(1, &Leaver::setUp);
        // Added for every trigger because the constructor adds scripts uniformly; the test inside
        // keeps it inert for the others.
        addFrameScript(2, [this] {
            if (trigger_ == Trigger::FrameScript) leave();
        });
        if (t == Trigger::KeyFromConstructor)
            p.application().addEventListener(rt::EventType::KeyDown, this, &Leaver::onEvent);
    }

  private:
    void setUp() {
        // Left running, the page reaches frame 2 and its script; the other triggers hold it on
        // frame 1, where they wait for their event.
        if (trigger_ != Trigger::FrameScript) stop();
        switch (trigger_) {
            case Trigger::Tap:
                child("button")->addEventListener(rt::EventType::TouchTap, this, &Leaver::onEvent);
                break;
            case Trigger::Click:
                child("button")->addEventListener(rt::EventType::Click, this, &Leaver::onEvent);
                break;
            case Trigger::Timer:
                timer_ = std::make_shared<rt::Timer>(player(), 500);
                timer_->addEventListener(rt::EventType::TimerComplete, this, &Leaver::onEvent);
                timer_->start();
                break;
            case Trigger::PerFrame:
                addEventListener(rt::EventType::EnterFrame, this, &Leaver::onEvent);
                break;
            case Trigger::SoundEnd:
                voice_ = std::make_shared<rt::Sound>(player(), "voice", "voice.mp3");
                voice_->play()->addEventListener(rt::EventType::SoundComplete, this,
                                                 &Leaver::onEvent);
                break;
            case Trigger::Key:
                player().application().addEventListener(rt::EventType::KeyDown, this,
                                                        &Leaver::onEvent);
                break;
            case Trigger::Accelerometer:
                sensor_ = std::make_shared<rt::Accelerometer>(player());
                sensor_->addEventListener(rt::EventType::AccelerometerUpdate, this,
                                          &Leaver::onEvent);
                break;
            case Trigger::FrameScript:
            case Trigger::KeyFromConstructor:
                break;
        }
    }
    void onEvent(rt::Event&) { leave(); }
    void leave() {
        // The parent is read before the move, since the page loses it then. A second call on a
        // removed page finds no parent and returns here, so left_ cannot count past the first
        // departure.
        auto* holder = dynamic_cast<rt::MovieClip*>(parent());
        if (!holder) return;
        holder->gotoAndStop(2);  // the page's span ends: it is off the display
        // From here to the end the page is off the display and the root no longer holds it. Each
        // line uses a member, a child or the player, which works only if whoever called the
        // handler keeps the page alive.
        ++left_;
        auto button = child("button");
        button->setX(button->x() + 10);
        // Started after the removal, so it tests that a sound begun by a page on its way out is
        // not cut off when the page ends.
        click_ = std::make_shared<rt::Sound>(player(), "click", "click.mp3");
        click_->play();
        // The button begins at 0 and moves by 10, so the expected text reads "left 1, button at
        // 10, off stage".
        trace("carried on: left " + std::to_string(left_) + ", button at " +
              std::to_string(int(button->x())) + (stage() ? ", on stage" : ", off stage"));
    }

    Trigger trigger_;
    int left_ = 0;
    std::shared_ptr<rt::Timer> timer_;
    std::shared_ptr<rt::Accelerometer> sensor_;
    std::shared_ptr<rt::Sound> voice_, click_;
};

class RemovedDuringItsOwnHandler : public ::testing::TestWithParam<Trigger> {};

// Runs one trigger, which makes the page remove itself from inside its own handler. The single
// trace proves that the handler ran to its end, and the expired pointer and equal counts prove
// that the page did not linger afterwards.
TEST_P(RemovedDuringItsOwnHandler, LivesUntilTheHandlerReturnsAndEndsAfter) {
    const Trigger trigger = GetParam();
    rt::ClassRegistry classes;
    classes.add("Leaver",
                [trigger](rt::Player& p) { return std::make_shared<Leaver>(p, trigger); });
    Harness h(pageLibrary("Leaver"), classes);
    h.player.setInputMode(rt::InputMode::TouchPoint);
    const Counts before = counts(h.player);
    h.player.start();
    std::weak_ptr<rt::MovieClip> page = h.player.root()->child("page");
    ASSERT_FALSE(page.expired());

    switch (trigger) {
        case Trigger::Tap:
            h.player.touchBegin(1, {50, 50});
            h.player.touchEnd(1, {50, 50});
            break;
        case Trigger::Click:
            h.player.mouseDown({50, 50});
            h.player.mouseUp({50, 50});
            break;
        case Trigger::Timer:
            // Past the 500 the page's timer was given.
            h.player.advanceTo(600);
            break;
        case Trigger::PerFrame:
        case Trigger::FrameScript:
            // One frame is enough for both: it raises the per-frame event, or carries the page
            // from frame 1 to frame 2 and its script.
            h.player.runFrames(1);
            break;
        case Trigger::SoundEnd:
            // The page's voice sound has to finish by this time for its completion to be raised.
            h.player.advanceTo(1100);
            break;
        case Trigger::Key:
        case Trigger::KeyFromConstructor:
            h.player.keyDown(rt::Key::Left);
            break;
        case Trigger::Accelerometer:
            h.player.accelerometerUpdate(0, 0, 1);
            break;
    }
    EXPECT_EQ(h.player.root()->currentFrame(), 2);
    EXPECT_EQ(h.player.root()->child("page"), nullptr);
    EXPECT_TRUE(page.expired()) << "ended once its handler returned";
    // The whole list is compared, so a second run of the handler or a missing line fails as surely
    // as wrong values.
    EXPECT_EQ(h.traces(),
              (std::vector<std::string>{"carried on: left 1, button at 10, off stage"}));
    EXPECT_EQ(counts(h.player), before);

    // The sound it started on its way out plays to its end.
    h.player.advanceTo(h.player.now() + 2000);
    const auto lines = h.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "play click"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "end click"), 1);
}

INSTANTIATE_TEST_SUITE_P(Triggers, RemovedDuringItsOwnHandler,
                         ::testing::Values(Trigger::Tap, Trigger::Click, Trigger::Timer,
                                           Trigger::PerFrame, Trigger::FrameScript,
                                           Trigger::SoundEnd, Trigger::Key, Trigger::Accelerometer,
                                           Trigger::KeyFromConstructor),
                         [](const auto& info) { return triggerName(info.param); });

// --- loaders ---

// The first bytes of a PNG image of the given size: enough to be read as one.
std::vector<unsigned char> pngHeader(unsigned width, unsigned height) {
    std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n',
                                    0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    // Each size is written as four bytes, highest first: 30 gives 0, 0, 0, 30. With the 16 bytes
    // above, the result is 24 bytes long and holds no pixel data.
    for (unsigned v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back((v >> shift) & 0xff);
    return b;
}

// Gives each test a fresh player that reads assets from the fixture directory. Time moves only
// through advanceTo, so a test decides when a load may finish.
class Loaders : public ::testing::Test {
  protected:
    static rt::PlayerOptions fixtureRoot() {
        rt::PlayerOptions o;
        o.assetRoot = FIXTURE_DIR;
        return o;
    }
    // The caller's vector is captured by reference and must outlive the loader's events.
    std::shared_ptr<rt::Loader> loader(std::vector<std::string>& heard) {
        auto l = std::make_shared<rt::Loader>(h.player);
        // The lambda takes a raw pointer to the loader: a shared one would make the loader own
        // itself through its listener, and it could never expire. The listener is tied to watcher,
        // which lives as long as the fixture, so silence cannot come from the listener having
        // ended first.
        l->addEventListener(
            rt::EventType::Complete,
            [&heard, raw = l.get()](rt::Event&) {
                heard.push_back("complete " + (raw->content() ? raw->content()->name() : "-"));
            },
            watcher.get());
        return l;
    }
    Harness h{library({}), {}, fixtureRoot()};
    std::shared_ptr<rt::Object> watcher = std::make_shared<rt::Object>();
};

TEST_F(Loaders, ALoadRaisesCompleteOnceWithItsContent) {
    std::vector<std::string> heard;
    auto l = loader(heard);
    l->load("Balloon");
    // Callers can therefore add listeners after load() and still hear the result.
    EXPECT_TRUE(heard.empty()) << "not from inside load()";
    h.player.advanceTo(100);
    ASSERT_EQ(heard.size(), 1u);
    auto clip = std::dynamic_pointer_cast<rt::MovieClip>(l->content());
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->parent(), l.get());
    EXPECT_TRUE(clip->child<rt::DisplayObject>("balloon"));
    // The clock runs on to catch a completion raised twice.
    h.player.advanceTo(1000);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(Loaders, LoadedBytesBecomeABitmap) {
    std::vector<std::string> heard;
    auto l = loader(heard);
    l->loadBytes({1, 2, 3});  // no PNG image: nothing
    h.player.advanceTo(10);
    EXPECT_TRUE(heard.empty());
    // The same loader is used again, which shows that rejected bytes do not block a later load.
    l->loadBytes(pngHeader(30, 20));
    h.player.advanceTo(20);
    EXPECT_EQ(heard.size(), 1u);
    auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(l->content());
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 30);
    EXPECT_EQ(bitmap->height(), 20);
}

TEST_F(Loaders, AMissingAssetRaisesNothing) {
    std::vector<std::string> heard;
    auto l = loader(heard);
    // An absent name, a name that climbs out of the asset root, and an empty one must all end the
    // same way: no event, no content, no child.
    for (const char* name : {"NoSuchAsset", "../fixture/Balloon", ""}) {
        l->load(name);
        h.player.advanceTo(h.player.now() + 100);
    }
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(l->content(), nullptr);
    EXPECT_EQ(l->numChildren(), 0);
}

TEST_F(Loaders, OnlyTheLatestLoadCompletes) {
    std::vector<std::string> heard;
    auto l = loader(heard);
    l->load("Balloon");
    // The later request replaces the earlier one even though it fails itself, so Balloon's
    // completion is dropped too. In the opposite order below, the failing request is replaced and
    // exactly one completion arrives.
    l->load("NoSuchAsset");
    h.player.advanceTo(1000);
    EXPECT_TRUE(heard.empty());
    l->load("NoSuchAsset");
    l->load("Balloon");
    h.player.advanceTo(2000);
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(Loaders, ALoaderDestroyedBeforeItsLoadFinishesRaisesNothing) {
    std::vector<std::string> heard;
    std::weak_ptr<rt::Loader> weak;
    {
        // The inner scope holds the only shared pointer, so the loader dies with both loads still
        // under way.
        auto l = loader(heard);
        weak = l;
        l->load("Balloon");
        l->loadBytes(pngHeader(8, 8));
    }
    EXPECT_TRUE(weak.expired());
    // One entry for each of the two loads. They stay queued after the loader's end without owning
    // it, and advancing the clock lets them come due and find nothing to tell.
    EXPECT_EQ(h.player.pendingEvents(), 2u);
    h.player.advanceTo(1000);
    EXPECT_TRUE(heard.empty());
}

}  // namespace
