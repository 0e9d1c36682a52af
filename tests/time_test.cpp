// Time: the frame clock, timers, the event queue, the application's keys
// and activation, the accelerometer, and sound playbacks.
#include <gtest/gtest.h>

#include <thread>

#include "tests/test_support.h"

namespace {

using rt_test::Harness;
using rt_test::library;

using Lines = std::vector<std::string>;

// Times are compared with ==, not within a tolerance. A clock that kept adding 1000 / fps would
// gather rounding error and fail; the time has to come from the frame number, as in 3000 * 1000 /
// 30 = 100000.
TEST(Clock, FrameNFallsAtExactlyNThousandthsOverFpsWithoutDrift) {
    for (double fps : {30.0, 24.0, 60.0, 12.0, 25.0}) {
        SCOPED_TRACE(fps);
        Harness h(library({}, fps));
        std::vector<double> times;
        h.player.onFrame = [&] { times.push_back(h.player.now()); };
        const long frames = long(fps) * 100;  // 100 seconds
        h.player.runFrames(frames);
        ASSERT_EQ(times.size(), std::size_t(frames));
        EXPECT_EQ(h.player.frameCount(), frames);
        EXPECT_EQ(times.back(), 100000.0);
        EXPECT_EQ(h.player.now(), 100000.0);
        // Stops at the first wrong frame, since a drifting clock would otherwise report thousands
        // of them.
        for (long n = 1; n <= frames; ++n)
            if (times[n - 1] != double(n) * 1000.0 / fps) {
                ADD_FAILURE() << "frame " << n << " at " << times[n - 1];
                break;
            }
    }
    // 3000 frames at 30 fps, run in uneven steps of time, still end on 100000 ms.
    Harness h;
    // Steps of 7.3 ms are shorter than a 33.3 ms frame, so most calls run no frame at all. The min
    // cuts the last step short to land on 100000 exactly.
    double t = 0;
    while (t < 100000) {
        t = std::min(100000.0, t + 7.3);
        h.player.advanceTo(t);
    }
    EXPECT_EQ(h.player.frameCount(), 3000);
    EXPECT_EQ(h.player.now(), 100000.0);
    EXPECT_EQ(h.player.frameTime(3000), 100000.0);
}

// At 30 fps frame 1 falls at 33.3 ms and frame 2 at 66.7 ms, so 50 and 66 both lie between them.
// Advancing to exactly frameTime(2) does run frame 2: the end of the step is included.
TEST(Clock, TimeBetweenFramesRunsNoFrame) {
    Harness h;
    h.player.advanceTo(50);
    EXPECT_EQ(h.player.frameCount(), 1);
    EXPECT_EQ(h.player.now(), 50);
    h.player.advanceTo(66);
    EXPECT_EQ(h.player.frameCount(), 1);
    h.player.advanceTo(h.player.frameTime(2));
    EXPECT_EQ(h.player.frameCount(), 2);
}

// Traces "<name> <count>" when its timer completes.
class TimerWatch : public rt::Object {
  public:
    // No repeat count is passed, so the timer has the default one, which
    // ASingleShotFiresOnceAtItsDelay shows to be a single firing.
    TimerWatch(rt::Player& p, std::string name, double delay)
        : timer(std::make_shared<rt::Timer>(p, delay)), player_(&p), name_(std::move(name)) {}
    // Kept out of the constructor: watch() calls it once make_shared has returned, so the listener
    // is registered on a finished object that a shared_ptr already owns.
    void listen() {
        timer->addEventListener(rt::EventType::TimerComplete, this, &TimerWatch::done);
    }
    void done(rt::Event&) { player_->trace(name_ + " " + std::to_string(timer->currentCount())); }

    std::shared_ptr<rt::Timer> timer;

  private:
    rt::Player* player_;
    std::string name_;
};

// Returns a watch that listens but whose timer is not started, so a test chooses the moment. The
// caller keeps the pointer, as the watch holds the timer.
std::shared_ptr<TimerWatch> watch(rt::Player& p, std::string name, double delay) {
    auto w = std::make_shared<TimerWatch>(p, std::move(name), delay);
    w->listen();
    return w;
}

TEST(Timers, FireInTimeOrderBetweenFrames) {
    Harness h;
    h.player.onFrame = [&] { h.player.trace("frame " + std::to_string(h.player.frameCount())); };
    auto late = watch(h.player, "late", 120);
    auto soon = watch(h.player, "soon", 10);
    auto mid = watch(h.player, "mid", 50);
    auto onFrame = watch(h.player, "onTheFrame", 100);
    // Started in an order that differs from the order of their delays, so firing in start order
    // would fail.
    for (auto* w : {late.get(), soon.get(), mid.get(), onFrame.get()}) w->timer->start();
    h.player.advanceTo(140);
    // At 100 ms a timer and frame 3 fall due together, and the timer goes first. The run ends at
    // 140 ms, before frame 5 at 166.7 ms. Line compares times exactly, hence the fractions written
    // as divisions.
    const std::vector<Harness::Line> expect = {
        {10, "trace soon 1"},           {1000.0 / 30, "trace frame 1"}, {50, "trace mid 1"},
        {2000.0 / 30, "trace frame 2"}, {100, "trace onTheFrame 1"},    {100, "trace frame 3"},
        {120, "trace late 1"},          {4000.0 / 30, "trace frame 4"},
    };
    EXPECT_EQ(h.log, expect);
}

TEST(Timers, ASingleShotFiresOnceAtItsDelay) {
    Harness h;
    auto w = watch(h.player, "once", 250);
    EXPECT_FALSE(w->timer->running());
    w->timer->start();
    EXPECT_TRUE(w->timer->running());
    h.player.advanceTo(5000);
    EXPECT_EQ(h.log, (std::vector<Harness::Line>{{250, "trace once 1"}}));
    EXPECT_FALSE(w->timer->running());
    EXPECT_EQ(w->timer->currentCount(), 1);
}

// The second start, at 60 ms, must change nothing: the timer fires at 100 ms, where a rescheduled
// one would fire at 160 ms.
TEST(Timers, StartingARunningTimerKeepsItsFirstSchedule) {
    Harness h;
    auto w = watch(h.player, "t", 100);
    w->timer->start();
    h.player.advanceTo(60);
    w->timer->start();
    h.player.advanceTo(1000);
    EXPECT_EQ(h.log, (std::vector<Harness::Line>{{100, "trace t 1"}}));
}

// The delay counts from the new start: started at 300 it fires at 400, started at 1000 it fires at
// 1100, so the log at 1050 still has two lines. The count printed is 1 each time, so it does not
// add up over restarts.
TEST(Timers, StartingOneThatHasFiredFiresItOnceMoreADelayLater) {
    Harness h;
    auto w = watch(h.player, "t", 100);
    w->timer->start();
    h.player.advanceTo(300);
    w->timer->start();
    h.player.advanceTo(1000);
    w->timer->start();  // and again
    h.player.advanceTo(1050);
    EXPECT_EQ(h.log, (std::vector<Harness::Line>{{100, "trace t 1"}, {400, "trace t 1"}}));
    h.player.advanceTo(3000);
    EXPECT_EQ(h.log.back(), (Harness::Line{1100, "trace t 1"}));
    EXPECT_EQ(h.log.size(), 3u);
}

TEST(Timers, ACompletionHandlerMayStartItsTimerAgain) {
    Harness h;
    auto timer = std::make_shared<rt::Timer>(h.player, 300);
    int fired = 0;
    // The listener is stored on the timer itself, so it captures a raw pointer; a captured
    // shared_ptr would form a cycle and the timer would never be freed. The local shared_ptr keeps
    // the raw one valid.
    timer->addEventListener(rt::EventType::TimerComplete, [&, t = timer.get()](rt::Event&) {
        h.player.trace("fired");
        // Restarts after the first and second firing but not the third, giving 300, 600 and 900 ms
        // and then silence until 5000.
        if (++fired < 3) t->start();
    });
    timer->start();
    h.player.advanceTo(5000);
    EXPECT_EQ(h.log, (std::vector<Harness::Line>{
                         {300, "trace fired"}, {600, "trace fired"}, {900, "trace fired"}}));
}

TEST(Timers, StoppedAndResetTimersDoNotFire) {
    Harness h;
    auto stopped = watch(h.player, "stopped", 100);
    auto reset = watch(h.player, "reset", 100);
    // Three rounds of 100 ms raise a single TimerComplete, at 300 ms with the count at 3; the
    // rounds at 100 and 200 complete nothing.
    auto repeating = std::make_shared<rt::Timer>(h.player, 100, 3);
    repeating->addEventListener(rt::EventType::TimerComplete,
                                [&h, r = repeating.get()](rt::Event&) {
                                    h.player.trace("three " + std::to_string(r->currentCount()));
                                });
    stopped->timer->start();
    reset->timer->start();
    repeating->start();
    h.player.advanceTo(50);
    // At 50 ms both timers are halfway through their delay, so a firing at 100 ms would mean that
    // stop or reset left the schedule in place.
    stopped->timer->stop();
    reset->timer->reset();
    h.player.advanceTo(1000);
    EXPECT_EQ(h.log, (std::vector<Harness::Line>{{300, "trace three 3"}}));
    EXPECT_FALSE(repeating->running());
}

TEST(EventQueue, PostedEventsAreDeliveredInOrder) {
    Harness h;
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) h.player.post([&got, i] { got.push_back(i); });
    // An event posted while events are being delivered joins the end of the queue and still runs
    // in the same advance. Hence 6 pending at first, the inner one not yet posted, and 99 as the
    // last of the values.
    h.player.post([&] { h.player.post([&got] { got.push_back(99); }); });
    EXPECT_TRUE(got.empty()) << "nothing runs until the player does";
    EXPECT_EQ(h.player.pendingEvents(), 6u);
    // 1 ms is well before the first frame at 33.3 ms, so delivery does not wait for a frame.
    h.player.advanceTo(1);
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2, 3, 4, 99}));
    EXPECT_EQ(h.player.pendingEvents(), 0u);

    // From other threads, each one's events keep their order.
    got.clear();
    // Each value carries its thread and its place in that thread's sequence: 2057 is event 57 of
    // thread 2. The threads only post; the lambdas that touch got run in deliverEvents on this
    // thread, so got needs no lock.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&h, &got, t] {
            for (int i = 0; i < 100; ++i)
                h.player.post([&got, t, i] { got.push_back(t * 1000 + i); });
        });
    // All the posts must be over before delivery, or the count of 400 would depend on timing.
    for (auto& th : threads) th.join();
    h.player.deliverEvents();
    ASSERT_EQ(got.size(), 400u);
    // Starts at -1 so that event 0 of a thread counts as an increase. How the threads interleave
    // is left open; with 400 values and strictly rising numbers per thread, none can be lost or
    // doubled.
    int last[4] = {-1, -1, -1, -1};
    for (int v : got) {
        EXPECT_GT(v % 1000, last[v / 1000]);
        last[v / 1000] = v % 1000;
    }
}

// Posted before the player runs and traced ahead of the frame, so input that arrives between
// frames is already seen by the frame that follows.
TEST(EventQueue, PostedInputIsDeliveredBeforeTheNextFrame) {
    Harness h;
    h.player.onFrame = [&] { h.player.trace("frame"); };
    h.player.post([&] { h.player.trace("posted"); });
    h.player.runFrames(1);
    EXPECT_EQ(h.traces(), (Lines{"posted", "frame"}));
}

// Listens to the application's keys and (de)activation.
class AppEar : public rt::Object {
  public:
    explicit AppEar(rt::Player& p) : player_(&p) {}
    void onKey(rt::Event& e) {
        player_->trace("key " + std::to_string(int(e.keyCode)));
        // Only Back is ever cancelled, so the other key in the test goes through with its default
        // untouched.
        if (cancelBack && e.keyCode == rt::Key::Back) e.preventDefault();
    }
    void onDeactivate(rt::Event&) { player_->trace("deactivated"); }
    void onActivate(rt::Event&) { player_->trace("activated"); }
    bool cancelBack = false;

  private:
    rt::Player* player_;
};

// The handler's answer decides: the exit comes after the listeners have run, so the log shows the
// key's trace first and "exit" last, and with preventDefault there is no "exit" line.
TEST(Application, TheBackKeyExitsUnlessItsDefaultIsPrevented) {
    for (bool cancel : {false, true}) {
        SCOPED_TRACE(cancel);
        Harness h;
        auto ear = std::make_shared<AppEar>(h.player);
        ear->cancelBack = cancel;
        h.player.application().addEventListener(rt::EventType::KeyDown, ear.get(), &AppEar::onKey);
        h.player.keyDown(rt::Key::Left);
        EXPECT_FALSE(h.player.exited()) << "other keys do not exit";
        h.player.keyDown(rt::Key::Back);
        EXPECT_EQ(h.player.exited(), !cancel);
        // 37 is the code the Left key is expected to have. lines() keeps the "trace " prefix that
        // traces() strips, since "exit" is not a trace line.
        Lines expect{"trace key 37", "trace key " + std::to_string(int(rt::Key::Back))};
        if (!cancel) expect.push_back("exit");
        EXPECT_EQ(h.lines(), expect);
    }
    Harness h;  // no listener at all: back exits
    h.player.keyDown(rt::Key::Back);
    EXPECT_TRUE(h.player.exited());
}

TEST(Application, DeactivateAndActivateReachItsListeners) {
    Harness h;
    auto ear = std::make_shared<AppEar>(h.player);
    h.player.application().addEventListener(rt::EventType::Deactivate, ear.get(),
                                            &AppEar::onDeactivate);
    h.player.application().addEventListener(rt::EventType::Activate, ear.get(),
                                            &AppEar::onActivate);
    // Posted rather than called, so both calls go through the event queue and must keep their
    // order there.
    h.player.post([&] { h.player.deactivate(); });
    h.player.post([&] { h.player.activate(); });
    h.player.advanceTo(10);
    EXPECT_EQ(h.traces(), (Lines{"deactivated", "activated"}));
}

TEST(Accelerometer, UpdatesReachLiveSensorsOnlyWhenSupported) {
    for (bool supported : {true, false}) {
        SCOPED_TRACE(supported);
        rt::PlayerOptions options;
        options.accelerometer = supported;
        Harness h(library({}), {}, options);
        EXPECT_EQ(rt::Accelerometer::isSupported(h.player), supported);
        std::vector<std::string> heard;
        auto listen = [&](const std::shared_ptr<rt::Accelerometer>& a, std::string name) {
            // Values are multiplied by ten and cut toward zero to give plain integers to compare:
            // -0.25 becomes -2.5 and prints as -2. The name is copied into the lambda because the
            // parameter is gone when an update arrives.
            a->addEventListener(rt::EventType::AccelerometerUpdate, [&heard, name](rt::Event& e) {
                heard.push_back(name + " " + std::to_string(int(e.accelerationX * 10)) + " " +
                                std::to_string(int(e.accelerationY * 10)) + " " +
                                std::to_string(int(e.accelerationZ * 10)));
            });
        };
        auto one = std::make_shared<rt::Accelerometer>(h.player);
        auto two = std::make_shared<rt::Accelerometer>(h.player);
        listen(one, "one");
        listen(two, "two");
        // Counted alike whether or not the device is supported; support decides only if updates
        // are delivered.
        EXPECT_EQ(h.player.liveAccelerometers(), 2u);
        h.player.accelerometerUpdate(0.5, -0.25, 1);
        // Releasing the last pointer must unregister the sensor at once: the count drops to 1 and
        // the next update is heard by "one" alone.
        two.reset();
        EXPECT_EQ(h.player.liveAccelerometers(), 1u);
        h.player.accelerometerUpdate(0.1, 0.2, 0.3);
        if (supported)
            EXPECT_EQ(heard, (Lines{"one 5 -2 10", "two 5 -2 10", "one 1 2 3"}));
        else
            EXPECT_TRUE(heard.empty());
    }
}

// --- sound ---

// Counts and traces the completions it hears.
class SoundEar : public rt::Object {
  public:
    explicit SoundEar(rt::Player& p) : player_(&p) {}
    void done(rt::Event& e) {
        ++completions;
        // The cast holds because this handler is registered on sound channels alone; currentTarget
        // is then the channel that completed.
        player_->trace("complete " + static_cast<rt::SoundChannel*>(e.currentTarget)->key());
    }
    int completions = 0;

  private:
    rt::Player* player_;
};

class Sounds : public ::testing::Test {
  protected:
    // The listener is added after the sound has begun, so it hears the end only because play()
    // never raises completion from within itself.
    std::shared_ptr<rt::SoundChannel> play(const std::shared_ptr<rt::Sound>& s) {
        auto ch = s->play();
        ch->addEventListener(rt::EventType::SoundComplete, ear.get(), &SoundEar::done);
        return ch;
    }
    // Must stay the first member: the ear and the sounds are built from h.player, and members are
    // destroyed in reverse order, so the player outlives them.
    Harness h;
    std::shared_ptr<SoundEar> ear = std::make_shared<SoundEar>(h.player);
    std::shared_ptr<rt::Sound> bell = std::make_shared<rt::Sound>(h.player, "bell", "bell.mp3");
    std::shared_ptr<rt::Sound> drum = std::make_shared<rt::Sound>(h.player, "drum", "drum.mp3");
};

// Without an audio device the bell lasts 1000 ms on the player's clock: from 200 to 1200, with
// 1199 still playing. "end bell" is logged before the listener hears of it.
TEST_F(Sounds, ANaturalEndLogsAndRaisesCompletionOnce) {
    h.player.advanceTo(200);
    auto ch = play(bell);
    EXPECT_TRUE(ch->isPlaying());
    EXPECT_EQ(h.player.activeSounds().size(), 1u);
    h.player.advanceTo(1199);
    EXPECT_EQ(ear->completions, 0);
    h.player.advanceTo(5000);
    EXPECT_EQ(ear->completions, 1);
    EXPECT_FALSE(ch->isPlaying());
    EXPECT_TRUE(h.player.activeSounds().empty());
    EXPECT_EQ(h.log, (std::vector<Harness::Line>{
                         {200, "play bell"}, {1200, "end bell"}, {1200, "trace complete bell"}}));
}

TEST_F(Sounds, AStoppedPlaybackRaisesNothing) {
    auto ch = play(bell);
    h.player.advanceTo(500);
    ch->stop();
    // A second stop adds no second "stop bell" line.
    ch->stop();  // once is enough
    // Runs well past 1000 ms, where the bell would have ended by itself, to show that the stop
    // also cancelled that end.
    h.player.advanceTo(5000);
    EXPECT_EQ(ear->completions, 0);
    EXPECT_EQ(h.lines(), (Lines{"play bell", "stop bell"}));
}

// Three playbacks, two of them of the same sound, end with one "stopall" line and no "stop" line
// for each.
TEST_F(Sounds, StopAllSoundsRaisesNothingForAny) {
    play(bell);
    play(drum);
    play(bell);
    h.player.advanceTo(300);
    h.player.stopAllSounds();
    EXPECT_TRUE(h.player.activeSounds().empty());
    h.player.advanceTo(5000);
    EXPECT_EQ(ear->completions, 0);
    EXPECT_EQ(h.lines(), (Lines{"play bell", "play drum", "play bell", "stopall"}));
}

// The first bell runs from 0 to 1000 and the second from 400 to 1400. At exactly 1000 the first
// has already ended while the second goes on, so ends are tracked per playback and not per key.
TEST_F(Sounds, OverlappingPlaybacksOfOneSoundEachEndOnTheirOwn) {
    auto first = play(bell);
    h.player.advanceTo(400);
    auto second = play(bell);
    h.player.advanceTo(1000);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_TRUE(second->isPlaying());
    h.player.advanceTo(5000);
    EXPECT_EQ(ear->completions, 2);
    EXPECT_EQ(h.log, (std::vector<Harness::Line>{{0, "play bell"},
                                                 {400, "play bell"},
                                                 {1000, "end bell"},
                                                 {1000, "trace complete bell"},
                                                 {1400, "end bell"},
                                                 {1400, "trace complete bell"}}));
}

TEST_F(Sounds, EndSoundEndsTheNewestPlaybackOfAKey) {
    auto first = play(bell);
    h.player.advanceTo(300);
    auto second = play(bell);
    auto other = play(drum);
    h.player.advanceTo(500);
    // Both bells are playing; the one started at 300 is ended and the one from 0 carries on to
    // 1000. Unlike stop(), this counts as an end: it logs "end bell" and raises completion.
    EXPECT_TRUE(h.player.endSound("bell"));
    EXPECT_FALSE(second->isPlaying());
    EXPECT_TRUE(first->isPlaying());
    EXPECT_TRUE(other->isPlaying());
    // A key with nothing playing returns false and leaves the log alone.
    EXPECT_FALSE(h.player.endSound("nothing"));
    h.player.advanceTo(5000);
    EXPECT_EQ(ear->completions, 3);
    EXPECT_EQ(h.log, (std::vector<Harness::Line>{{0, "play bell"},
                                                 {300, "play bell"},
                                                 {300, "play drum"},
                                                 {500, "end bell"},
                                                 {500, "trace complete bell"},
                                                 {1000, "end bell"},
                                                 {1000, "trace complete bell"},
                                                 {1300, "end drum"},
                                                 {1300, "trace complete drum"}}));
}

// A device that cannot use any file.
class NoFiles : public rt::AudioDevice {
  public:
    int load(const std::filesystem::path&) override { return -1; }
    double durationMs(int) const override { return 0; }
    // With load() answering -1, the player must never ask the device to start the sound.
    void start(int, int) override { ADD_FAILURE() << "an unusable sound was started"; }
    void stop(int) override {}
    void stopAll() override {}
    bool reportsEnds() const override { return false; }
};

// A device that reports the ends of its voices itself, from its own thread.
class ReportingAudio : public rt::AudioDevice {
  public:
    int load(const std::filesystem::path&) override { return 0; }
    double durationMs(int) const override { return 1000; }
    void start(int, int voice) override { started.push_back(voice); }
    void stop(int) override {}
    void stopAll() override {}
    // True hands the timing to the device: the player must not end a voice from durationMs, though
    // 1000 is given there.
    bool reportsEnds() const override { return true; }
    void endFromAnotherThread(int voice) {
        // Joined at once, so onEnded has returned before the test goes on. The call still comes
        // from a foreign thread, but the outcome does not depend on scheduling.
        std::thread([this, voice] { onEnded(voice); }).join();
    }
    std::vector<int> started;
};

TEST(ReportedSoundEnds, CompleteBetweenFramesOnTheDevicesWord) {
    auto device = std::make_unique<ReportingAudio>();
    // Taken before the pointer is moved away. The player owns the device from then on, so this
    // reference is good while h lives.
    ReportingAudio& audio = *device;
    Harness h(library({}), {}, {}, std::move(device));
    auto ear = std::make_shared<SoundEar>(h.player);
    auto bell = std::make_shared<rt::Sound>(h.player, "bell", "bell.mp3");
    auto first = bell->play();
    auto second = bell->play();
    for (auto& ch : {first, second})
        ch->addEventListener(rt::EventType::SoundComplete, ear.get(), &SoundEar::done);
    ASSERT_EQ(audio.started.size(), 2u);
    h.player.advanceTo(5000);
    EXPECT_EQ(ear->completions, 0) << "no end of its own: the device tells";
    // The later voice ends first, so the player has to match the report to its voice number
    // instead of assuming the oldest.
    audio.endFromAnotherThread(second->voice());
    EXPECT_EQ(ear->completions, 0) << "delivered by the player, not on the device's thread";
    h.player.advanceTo(5010);
    EXPECT_EQ(ear->completions, 1);
    EXPECT_TRUE(first->isPlaying());
    first->stop();
    // The player may hear of a voice it has already finished with. Both reports are delivered by
    // the advance to 6000 and must be dropped: no more completions and no more log lines.
    audio.endFromAnotherThread(first->voice());   // a stopped voice's late end
    audio.endFromAnotherThread(second->voice());  // and a repeated one
    h.player.advanceTo(6000);
    EXPECT_EQ(ear->completions, 1);
    EXPECT_EQ(h.lines(),
              (Lines{"play bell", "play bell", "end bell", "trace complete bell", "stop bell"}));
}

// A sound that cannot be loaded still completes, so code waiting for its end is not left hanging.
// The completion is held back until the player next runs, which leaves time to add a listener
// after play().
TEST(UnusableSound, PlaysAsSilenceThatCompletesOnTheNextTurn) {
    Harness h(library({}), {}, {}, std::make_unique<NoFiles>());
    auto ear = std::make_shared<SoundEar>(h.player);
    auto broken = std::make_shared<rt::Sound>(h.player, "broken", "broken.mp3");
    h.player.advanceTo(100);
    auto ch = broken->play();
    ch->addEventListener(rt::EventType::SoundComplete, ear.get(), &SoundEar::done);
    EXPECT_EQ(ear->completions, 0) << "not from inside play()";
    // The clock is already at 100, so no time passes, yet the call delivers the waiting
    // completion; that is why all three log lines bear 100.
    h.player.advanceTo(100);
    EXPECT_EQ(ear->completions, 1);
    h.player.advanceTo(5000);
    EXPECT_EQ(ear->completions, 1);
    EXPECT_EQ(h.log,
              (std::vector<Harness::Line>{
                  {100, "play broken"}, {100, "end broken"}, {100, "trace complete broken"}}));
}

}  // namespace
