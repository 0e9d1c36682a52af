/*
 * Drives the player with a seeded stream of random input and checks what happens after each
 * delivery and frame. run() alternates act(), which picks one weighted action and posts its
 * events, with advance(), which delivers them and may let frames pass. Posted events take effect
 * only in step(), which ends each round in observe(). There the shown screen is tracked and the
 * ones left are gathered in leftBehind_, until checkMenu() demands that they are gone and the
 * census is unchanged. Random draws share rng_, so adding or reordering one changes what a seed
 * replays.
 */
#include "tools/monkey/monkey.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <sstream>

namespace monkey {

namespace {

constexpr int kMaxFingers = 5;
constexpr std::size_t kRecent = 40;

// Compares owners, not addresses, so it still tells objects apart after they have died, when
// lock() would give null for both. Two empty pointers count as the same.
bool same(const std::weak_ptr<rt::DisplayObject>& a, const std::weak_ptr<rt::DisplayObject>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

std::string point(rt::Point p) {
    std::ostringstream s;
    s << std::lround(p.x) << ',' << std::lround(p.y);
    return s.str();
}

// Language codes the device may report: the book's eight and a few it has
// no texts for.
const char* const kLanguages[] = {"fr", "en",    "de", "es",    "it", "ja",
                                  "ko", "zh-CN", "pt", "en-GB", "FR"};

}  // namespace

Monkey::Monkey(BookSession& session, MonkeyOptions options)
    : s_(session), p_(session.player()), o_(options), rng_(options.seed) {}

void Monkey::note(std::string what) {
    // Printed before the push below, which moves the text away.
    if (o_.trace) std::cerr << event_ << " f" << p_.frameCount() << ' ' << what << '\n';
    recent_.push_back(std::to_string(event_) + " f" + std::to_string(p_.frameCount()) + " " +
                      std::move(what));
    if (recent_.size() > kRecent) recent_.pop_front();
}

// The event number is the count before the current action, because run() adds an action's events
// only once it has returned.
void Monkey::fail(const std::string& what) {
    std::ostringstream m;
    m << "seed " << o_.seed << ", event " << event_ << " of " << o_.events << ", frame "
      << p_.frameCount() << ", " << s_.where() << ": " << what << "\nlast actions:\n";
    for (const auto& r : recent_) m << "  " << r << '\n';
    throw Failure(m.str());
}

// Counts at posting, not at delivery. The actions return this count, and run() adds it to event_.
void Monkey::post(std::function<void()> ev, long& count) {
    p_.post(std::move(ev));
    ++count;
}

// --- where input goes ---

std::vector<std::weak_ptr<rt::DisplayObject>>& Monkey::targets() {
    // Both keys are needed: step(0) delivers input, which can change the screen, without a new
    // frame. Both start at -1, so the first call fills the list.
    if (targetsFrame_ != p_.frameCount() || targetsInput_ != inputs_) {
        targets_.clear();
        for (const auto& t : targetsOnScreen(p_.stage())) targets_.push_back(t);
        targetsFrame_ = p_.frameCount();
        targetsInput_ = inputs_;
    }
    return targets_;
}

std::optional<rt::Point> Monkey::pointOn(const rt::DisplayObject& obj) {
    const rt::Rect b = obj.getBounds(nullptr);
    // Tested first because a NaN coordinate would pass the off-stage test below, where each
    // comparison with NaN is false.
    if (!std::isfinite(b.x) || !std::isfinite(b.y) || !std::isfinite(b.width) ||
        !std::isfinite(b.height))
        return std::nullopt;
    // Somewhere in the middle of it, where a finger aimed at it lands.
    rt::Point p{b.x + b.width * real(0.2, 0.8), b.y + b.height * real(0.2, 0.8)};
    const double w = p_.stage().stageWidth(), h = p_.stage().stageHeight();
    // A target partly off the stage may be refused on one draw and accepted on the next; the edges
    // themselves count as inside.
    if (p.x < 0 || p.y < 0 || p.x > w || p.y > h) return std::nullopt;
    return p;
}

rt::Point Monkey::randomPoint() {
    return {real(0, p_.stage().stageWidth()), real(0, p_.stage().stageHeight())};
}

// Even onTarget 1.0 can end at a random point: when nothing is shown to aim at, when the chosen
// object has died, or when the point drawn on it lies off the stage.
rt::Point Monkey::targetOrRandom(double onTarget) {
    auto& t = targets();
    if (!t.empty() && chance(onTarget)) {
        if (auto obj = t[std::size_t(uniform(0, int(t.size()) - 1))].lock())
            if (auto p = pointOn(*obj)) return *p;
    }
    return randomPoint();
}

// --- actions ---

long Monkey::tapTarget(bool onTarget) {
    long n = 0;
    const rt::Point p = onTarget ? targetOrRandom(1.0) : randomPoint();
    // The tap's finger never enters fingers_: its touch begins and ends in the same delivery, so
    // releaseAll() has nothing to lift.
    const int id = nextId_++;
    post([pl = &p_, id, p] { pl->touchBegin(id, p); }, n);
    post([pl = &p_, id, p] { pl->touchEnd(id, p); }, n);
    note("tap " + point(p));
    return n;
}

long Monkey::fingerDown() {
    // A full hand lifts a finger, and fingerUp() with no finger puts one down. The two conditions
    // cannot both hold, so the calls never go round in a circle.
    if (int(fingers_.size()) >= kMaxFingers) return fingerUp();
    long n = 0;
    Finger f{nextId_++, targetOrRandom(0.75), std::nullopt};
    // Most fingers that land on something carry it somewhere.
    if (chance(0.6)) f.goal = targetOrRandom(0.7);
    post([pl = &p_, id = f.id, p = f.at] { pl->touchBegin(id, p); }, n);
    note("down " + std::to_string(f.id) + " " + point(f.at));
    fingers_.push_back(f);
    return n;
}

long Monkey::fingerMove() {
    if (fingers_.empty()) return fingerDown();
    long n = 0;
    Finger& f = fingers_[std::size_t(uniform(0, int(fingers_.size()) - 1))];
    rt::Point to = f.at;
    if (f.goal) {
        const double dx = f.goal->x - f.at.x, dy = f.goal->y - f.at.y;
        const double d = std::hypot(dx, dy), stepLen = real(15, 70);
        // Also covers a goal already reached: the step is at least 15, so d is never 0 in the
        // division below. With the goal at dx 60, dy 80 (d 100) and a step of 50, the finger moves
        // by 30, 40.
        if (d <= stepLen) {
            to = *f.goal;
            f.goal.reset();
        } else {
            to = {f.at.x + dx * stepLen / d, f.at.y + dy * stepLen / d};
        }
    } else {
        // Without a goal the finger jitters in place, and one time in ten it gets a goal that the
        // next moves head for.
        to = {f.at.x + real(-30, 30), f.at.y + real(-30, 30)};
        if (chance(0.1)) f.goal = targetOrRandom(0.7);
    }
    // Fingers slide off the glass now and then.
    to.x = std::clamp(to.x, -20.0, p_.stage().stageWidth() + 20.0);
    to.y = std::clamp(to.y, -20.0, p_.stage().stageHeight() + 20.0);
    // Kept after clamping, so that the next move or the lift starts from the point the player was
    // last told.
    f.at = to;
    post([pl = &p_, id = f.id, to] { pl->touchMove(id, to); }, n);
    note("move " + std::to_string(f.id) + " " + point(to));
    return n;
}

long Monkey::fingerUp() {
    if (fingers_.empty()) return fingerDown();
    long n = 0;
    const std::size_t k = std::size_t(uniform(0, int(fingers_.size()) - 1));
    // A copy, since the erase below would leave a reference pointing at another finger or past the
    // end.
    const Finger f = fingers_[k];
    fingers_.erase(fingers_.begin() + long(k));
    post([pl = &p_, id = f.id, p = f.at] { pl->touchEnd(id, p); }, n);
    note("up " + std::to_string(f.id) + " " + point(f.at));
    return n;
}

long Monkey::mouse() {
    long n = 0;
    // Press, moves and release take turns through mouseDown_, so a second press is never sent
    // before a release. While down, six calls in ten move and the rest release.
    if (!mouseDown_) {
        mouseAt_ = targetOrRandom(0.7);
        mouseDown_ = true;
        post([pl = &p_, p = mouseAt_] { pl->mouseDown(p); }, n);
        note("mouse down " + point(mouseAt_));
    } else if (chance(0.6)) {
        mouseAt_ = {mouseAt_.x + real(-40, 40), mouseAt_.y + real(-40, 40)};
        post([pl = &p_, p = mouseAt_] { pl->mouseMove(p); }, n);
        note("mouse move " + point(mouseAt_));
    } else {
        mouseDown_ = false;
        post([pl = &p_, p = mouseAt_] { pl->mouseUp(p); }, n);
        note("mouse up " + point(mouseAt_));
    }
    return n;
}

// Unlike a plain tap this steps on its own between taps, and it looks the button up anew each time
// because a page turn may replace it.
long Monkey::fastPaging() {
    long n = 0;
    const int taps = uniform(2, 8);
    for (int i = 0; i < taps; ++i) {
        auto button = s_.find(chance(0.7) ? "nextBtn" : "prevBtn");
        // No such button on this screen ends the burst; the taps already sent still count, and the
        // result may be 0.
        if (!button) break;
        const auto p = pointOn(*button);
        if (!p) break;
        const int id = nextId_++;
        post([pl = &p_, id, p = *p] { pl->touchBegin(id, p); }, n);
        post([pl = &p_, id, p = *p] { pl->touchEnd(id, p); }, n);
        note("page " + button->name());
        step(0);
        // Half of the taps follow the one before with no frame between them.
        if (chance(0.5)) step(1);
    }
    return n;
}

long Monkey::back() {
    long n = 0;
    post([pl = &p_] { pl->keyDown(rt::Key::Back); }, n);
    note("back");
    ++report_.backPresses;
    step(0);
    // The dialog is in place once the key's events are delivered: answer no
    // at once, so that no stray finger says yes.
    auto quit = s_.find("quit");
    if (!quit) fail("the back key showed no quit dialog");
    auto* content = quit->asContainer();
    auto no = content ? content->findDescendant("ACTnon") : nullptr;
    if (!no) fail("the quit dialog has no ACTnon");
    const rt::Point at = no->getBounds(nullptr).centre();
    const int id = nextId_++;
    post([pl = &p_, id, at] { pl->touchBegin(id, at); }, n);
    post([pl = &p_, id, at] { pl->touchEnd(id, at); }, n);
    note("no " + point(at));
    step(0);
    if (s_.find("quit")) fail("the quit dialog stayed after its no");
    // The list holds the dialog weakly, and the strong pointer here ends with this call, so it
    // does not keep the dialog alive until checkMenu().
    leftBehind_.emplace_back("the quit dialog", quit);
    ++report_.screensLeft;
    return n;
}

long Monkey::background() {
    long n = 0;
    if (active_) {
        // As the window host does: fingers still down end where they are.
        releaseAll();
        post([pl = &p_] { pl->deactivate(); }, n);
        note("deactivate");
        // Flipped at posting, before delivery, so the next act() already knows that it may only
        // come back or wait.
        active_ = false;
    } else {
        post([pl = &p_] { pl->activate(); }, n);
        note("activate");
        active_ = true;
    }
    return n;
}

long Monkey::tilt() {
    long n = 0;
    // Three times in ten a run of 5 to 40 updates with up to two frames after each; otherwise one
    // update, left for advance() to deliver.
    const int updates = chance(0.3) ? uniform(5, 40) : 1;
    for (int i = 0; i < updates; ++i) {
        if (chance(0.1)) {
            ax_ = real(-1.2, 1.2);
            ay_ = real(-1.2, 1.2);
            az_ = real(-1.2, 1.2);
        } else {
            // Usually the tilt drifts from its last value, so successive readings stay close. The
            // clamp stops the drift: 1.45 plus 0.15 gives 1.5, not 1.6.
            ax_ = std::clamp(ax_ + real(-0.15, 0.15), -1.5, 1.5);
            ay_ = std::clamp(ay_ + real(-0.15, 0.15), -1.5, 1.5);
            az_ = std::clamp(az_ + real(-0.1, 0.1), -1.5, 1.5);
        }
        post([pl = &p_, x = ax_, y = ay_, z = az_] { pl->accelerometerUpdate(x, y, z); }, n);
        if (updates > 1) step(uniform(0, 2));
    }
    note("tilt x" + std::to_string(updates));
    return n;
}

long Monkey::cutSound() {
    long n = 0;
    const auto sounds = p_.activeSounds();
    if (sounds.empty()) return tapTarget(true);
    // The event carries a copy of the key rather than the sound, so waiting in the queue does not
    // hold the sound.
    const std::string key = sounds[std::size_t(uniform(0, int(sounds.size()) - 1))]->key();
    post([pl = &p_, key] { pl->endSound(key); }, n);
    note("end " + key);
    return n;
}

long Monkey::otherGame() {
    long n = 0;
    const Section* s = s_.currentSection();
    // Only a section without a story has games to choose from; at the menu or in a story this
    // becomes a tap.
    if (!s || s->story()) return tapTarget(true);
    const int game = uniform(1, s->frames);
    post([clip = s_.sectionClip(*s), game] { clip->gotoAndStop(game); }, n);
    note("game " + std::to_string(game));
    return n;
}

long Monkey::language() {
    long n = 0;
    const char* code = kLanguages[uniform(0, int(std::size(kLanguages)) - 1)];
    post([pl = &p_, code] { pl->setLanguage(code); }, n);
    note(std::string("language ") + code);
    return n;
}

long Monkey::act() {
    if (!active_) {
        // In the background nothing is touched; the book comes back soon.
        if (chance(0.5)) return background();
        // No events, but run() still calls advance(), so time passes in the background.
        return 0;
    }
    struct Choice {
        double weight;
        long (Monkey::*action)();
    };
    // The weights are relative and add up to 92.8, so a finger move comes up about 30 times in
    // 100. The two taps have no method because tapTarget() takes an argument; they are chosen by
    // index below and must stay first, in this order.
    static constexpr Choice kChoices[] = {
        {16, nullptr},  // tap on a target
        {4, nullptr},   // tap anywhere
        {14, &Monkey::fingerDown},
        {28, &Monkey::fingerMove},
        {13, &Monkey::fingerUp},
        {2, &Monkey::mouse},
        {3, &Monkey::fastPaging},
        {0.6, &Monkey::back},
        {1, &Monkey::background},
        {6, &Monkey::tilt},
        {4, &Monkey::cutSound},
        {1, &Monkey::otherGame},
        {0.2, &Monkey::language},
    };
    double total = 0;
    for (const Choice& c : kChoices) total += c.weight;
    double r = real(0, total);
    std::size_t k = 0;
    // Takes weights off r until it falls inside one: 25 becomes 9, then 5, which is below 14, so a
    // finger goes down. The bound on k leaves the last choice for an r that rounding keeps too
    // large.
    for (; k + 1 < std::size(kChoices) && r >= kChoices[k].weight; ++k) r -= kChoices[k].weight;
    // Never the back key twice running: the second press would quit.
    if (kChoices[k].action == &Monkey::back && lastWasBack_) k = 0;
    lastWasBack_ = kChoices[k].action == &Monkey::back;
    if (k == 0) return tapTarget(true);
    if (k == 1) return tapTarget(false);
    return (this->*kChoices[k].action)();
}

// Forgets the fingers and the mouse at once but only queues their ends, so the caller must step
// before they arrive.
void Monkey::releaseAll() {
    long n = 0;
    for (const Finger& f : fingers_)
        post([pl = &p_, id = f.id, p = f.at] { pl->touchEnd(id, p); }, n);
    fingers_.clear();
    if (mouseDown_) post([pl = &p_, p = mouseAt_] { pl->mouseUp(p); }, n);
    mouseDown_ = false;
    report_.events += n;
}

// --- time and checks ---

void Monkey::step(long n) {
    // Makes targets() build its list again even when no frame passes.
    ++inputs_;
    if (n <= 0) {
        s_.frames(0);
        observe();
        return;
    }
    // One frame at a time, so that observe() misses no screen shown for a single frame.
    for (long i = 0; i < n; ++i) {
        s_.frames(1);
        observe();
    }
}

void Monkey::advance() {
    step(0);  // what was sent is delivered before any frame
    // Out of 1000 calls about 450 add no frame, 400 add one, 110 add 2 to 6, 35 add 7 to 40 and 5
    // add 60 to 300.
    const double r = real(0, 1);
    long n = 0;
    if (r < 0.45)
        n = 0;
    else if (r < 0.85)
        n = 1;
    else if (r < 0.96)
        n = uniform(2, 6);
    else if (r < 0.995)
        n = uniform(7, 40);
    else
        n = uniform(60, 300);  // long enough for sounds, timers and rewards to end
    if (n > 0) step(n);
    // The census at the menu is taken before any new input.
    while (menuCheckAt_ >= 0) step(1);
}

void Monkey::observe() {
    // The screen shown: the page or game of a section, else the root's
    // first clip bound to a class (the menu).
    std::shared_ptr<rt::DisplayObject> screen;
    int frame = 0;
    if (const Section* s = s_.currentSection()) {
        frame = s_.sectionClip(*s)->currentFrame();
        auto page = s_.currentPage(*s);
        screen = page ? std::static_pointer_cast<rt::DisplayObject>(page)
                      : std::static_pointer_cast<rt::DisplayObject>(s_.sectionClip(*s));
    } else {
        for (const auto& k : s_.root().children())
            if (auto mc = std::dynamic_pointer_cast<rt::MovieClip>(k))
                if (mc->symbol() && !mc->symbol()->className.empty()) {
                    screen = mc;
                    break;
                }
    }
    const std::weak_ptr<rt::DisplayObject> now = screen;
    if (!same(now, screenPtr_) || frame != screenFrame_) {
        if (!screenName_.empty()) ++report_.screensLeft;
        // A screen still on the stage is not listed, as when a clip only changed its frame, and
        // one already dead needs no check.
        if (auto old = screenPtr_.lock(); old && !old->stage())
            leftBehind_.emplace_back(screenName_, old);
        screenPtr_ = now;
        screenFrame_ = frame;
        screenName_ = screen ? s_.where() : std::string();
        if (screen) ++report_.visits[screenName_];
    }
    const bool menu = s_.atMenu();
    // Set only on arrival, not while the menu stays, so each visit gets one census.
    if (menu && !atMenu_) menuCheckAt_ = p_.frameCount() + kMenuSettleFrames;
    atMenu_ = menu;
    if (menuCheckAt_ >= 0 && p_.frameCount() >= menuCheckAt_) {
        // Cleared even when the menu was left in the meantime and no census is taken, since
        // advance() loops until this is negative.
        menuCheckAt_ = -1;
        if (menu) checkMenu();
    }
}

void Monkey::checkMenu() {
    ++report_.menuReturns;
    // An object that is back on the stage is in use again and passes. The holder count leaves out
    // the lock taken here.
    for (const auto& [what, obj] : leftBehind_)
        if (auto alive = obj.lock(); alive && !alive->stage())
            fail(what + " left the stage but still lives (" +
                 std::to_string(alive.use_count() - 1) + " holders)");
    leftBehind_.clear();
    const Census c = s_.census();
    // The first census becomes the measure for the later ones and for the walk in run().
    if (!baseline_) {
        baseline_ = c;
        report_.baseline = c;
        note("baseline " + c.str());
    } else if (c != *baseline_) {
        fail("back at the menu: " + c.changesFrom(*baseline_) + " since the first arrival");
    }
}

MonkeyReport Monkey::run() {
    std::cerr << "monkey: seed " << o_.seed << ", " << o_.events
              << " events (replay: monkey --seed " << o_.seed << " --events " << o_.events << ")\n";
    // Lets observe() record the opening screen before the first action.
    step(0);
    while (event_ < o_.events) {
        // An action may send several events, so the total can pass the limit: a tap at 99999 of
        // 100000 ends at 100001.
        event_ += act();
        advance();
    }
    report_.events = event_;
    note("storm over");
    releaseAll();
    if (!active_) {
        long n = 0;
        post([pl = &p_] { pl->activate(); }, n);
        active_ = true;
    }
    step(3);
    // Until the first arrival at the menu there is nothing to compare with.
    if (!baseline_) {
        s_.waitForMenu();
        // observe() runs only through step(), and it is what takes the baseline.
        step(3);
    }
    if (!baseline_) fail("no census at the menu was taken");
    note("walk");
    try {
        s_.walkEveryScreen(*baseline_, o_.walkFrames);
    } catch (const Failure& f) {
        // Thrown again through fail() to add the seed and the last actions to the walk's message.
        fail(std::string("after the storm: ") + f.what());
    }
    // Read after the walk, so frames and time include it.
    report_.frames = p_.frameCount();
    report_.virtualMs = p_.now();
    return report_;
}

}  // namespace monkey
