// The seeded monkey: random input of a small child on a tablet, aimed
// mostly at what the current screen shows, against the real book.
//
// Up to five fingers touch, move and lift at once, with drags towards
// other named things; the paging buttons are hammered; the back key is
// pressed (and its dialog answered no, so the book never really quits);
// the book goes to the background and comes back; the accelerometer tilts;
// sounds are cut short. Everything comes from one seed, so a run replays
// exactly. After every frame the event queue must be empty and the book
// open; at every return to the menu the census must equal the first one
// and every screen left behind must be gone.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tools/monkey/book_session.h"

namespace monkey {

struct MonkeyOptions {
    unsigned seed = 1;
    long events = 100000;  // platform events to send
    bool trace = false;    // print every action on standard error
    long walkFrames = 3;   // frames on each screen of the walk after the storm
};

struct MonkeyReport {
    long events = 0;
    long frames = 0;
    double virtualMs = 0;
    long menuReturns = 0;
    long backPresses = 0;
    long screensLeft = 0;                // screens (pages, games, dialogs) checked gone
    std::map<std::string, long> visits;  // arrivals per screen
    Census baseline;
};

class Monkey {
  public:
    Monkey(BookSession& session, MonkeyOptions options);
    // The storm, then every page entered and paged through. Throws Failure
    // (with the seed, the event and the last actions) when a check fails.
    MonkeyReport run();

  private:
    struct Finger {
        int id;
        rt::Point at;
        std::optional<rt::Point> goal;  // dragging towards
    };

    // One action; returns the number of platform events it sent.
    long act();
    long tapTarget(bool onTarget);
    long fingerDown();
    long fingerMove();
    long fingerUp();
    long mouse();
    long fastPaging();
    long back();
    long background();
    long tilt();
    long cutSound();
    long otherGame();
    long language();

    void advance();
    // Delivers what was sent (frames(0)) or runs n frames, observing after each.
    void step(long n);
    void observe();
    void checkMenu();
    void releaseAll();

    // What the screen shows to aim at (held weakly: the monkey keeps nothing alive).
    std::vector<std::weak_ptr<rt::DisplayObject>>& targets();
    std::optional<rt::Point> pointOn(const rt::DisplayObject& obj);
    rt::Point randomPoint();
    rt::Point targetOrRandom(double onTarget);
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    double real(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng_);
    }
    bool chance(double p) { return real(0, 1) < p; }
    void post(std::function<void()> ev, long& count);
    void note(std::string what);
    [[noreturn]] void fail(const std::string& what);

    BookSession& s_;
    rt::Player& p_;
    MonkeyOptions o_;
    std::mt19937 rng_;
    MonkeyReport report_;

    std::vector<Finger> fingers_;
    int nextId_ = 1;
    bool mouseDown_ = false;
    rt::Point mouseAt_{};
    bool active_ = true;
    bool lastWasBack_ = false;
    double ax_ = 0, ay_ = 0, az_ = -1;

    std::vector<std::weak_ptr<rt::DisplayObject>> targets_;
    long targetsFrame_ = -1;
    long targetsInput_ = -1;
    long inputs_ = 0;  // deliveries so far, to know when targets are stale

    // Screens seen: the current one, and those left that must end.
    std::weak_ptr<rt::DisplayObject> screenPtr_;
    int screenFrame_ = 0;  // of the section's clip: the bonus games share one
    std::string screenName_;
    std::vector<std::pair<std::string, std::weak_ptr<rt::DisplayObject>>> leftBehind_;
    bool atMenu_ = false;
    long menuCheckAt_ = -1;  // frame of the pending census at the menu
    std::optional<Census> baseline_;

    long event_ = 0;
    std::deque<std::string> recent_;
};

}  // namespace monkey
