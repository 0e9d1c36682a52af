// The real book opened headless for the stress tools: its screens found by
// walking the artwork, input aimed at what the current screen shows, and a
// census of what lives, so that each new page is covered when it lands
// without being known by name.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/player.h"

namespace monkey {

// A check that did not hold; the message says what and where.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One section of the main timeline: a story (a labelled frame showing a
// clip of pages) or the bonus (an unlabelled frame showing a clip of games).
struct Section {
    std::string label;  // the root's label; empty for the bonus
    int rootFrame = 0;  // the root's frame that shows the section
    std::string clip;   // the instance name of the clip of pages or games
    int frames = 0;     // its pages or games
    bool story() const { return !label.empty(); }
    std::string title() const { return story() ? label : clip; }
};

// The book's layout read off its main timeline: the menu's label and every
// section that begins after it.
struct BookMap {
    std::string menuLabel = "mainMenu";
    int menuFrame = 0;
    std::vector<Section> sections;

    static BookMap of(const rt::Library& lib);
    const Section* bonus() const;
    std::vector<const Section*> stories() const;
};

// Frames the menu is left alone before its census is taken: by then the
// touch feedback and whatever the arriving tap started have ended.
constexpr long kMenuSettleFrames = 30;

// What lives on the stage and in the player, compared at every return to
// the menu.
struct Census {
    std::size_t displayObjects = 0;  // on the stage
    std::size_t listeners = 0;
    std::size_t timers = 0;
    std::size_t accelerometers = 0;
    bool operator==(const Census&) const = default;
    std::string str() const;
    // What differs from before: "listeners 17 -> 18, timers 0 -> 1".
    std::string changesFrom(const Census& before) const;
};

struct SessionOptions {
    std::filesystem::path assets;  // empty: the book's own
    unsigned seed = 0;             // of the player's random numbers
    std::string language = "en";
    // Input hits drawings only where painted, as in the window; off, the
    // whole box of a drawing counts.
    bool paintedHitTest = true;
    // The headless output (playbacks last their files' real lengths); off,
    // every sound lasts soundMs.
    bool realSoundLengths = true;
    double soundMs = 1000;
};

// Resident memory of this process, in bytes.
std::size_t residentBytes();
// Bytes the heap holds for the program (what a leak makes grow).
std::size_t heapBytes();

class BookSession {
  public:
    explicit BookSession(const SessionOptions& options = {});
    ~BookSession();
    BookSession(const BookSession&) = delete;
    BookSession& operator=(const BookSession&) = delete;

    rt::Player& player() { return *player_; }
    rt::MovieClip& root() { return *player_->root(); }
    const BookMap& map() const { return map_; }
    static std::filesystem::path bookAssets();

    // Runs n display frames; after each one the event queue must be empty
    // and the book open.
    void frames(long n);
    // Frames until the menu shows (from the logo), at most limit.
    void waitForMenu(long limit = 600);
    bool atMenu() const;

    // The section the root shows now, or null (logo, menu).
    const Section* currentSection() const;
    // The clip of pages or games of a section, while it shows.
    std::shared_ptr<rt::MovieClip> sectionClip(const Section& s) const;
    // The page or game a section's clip shows now: its child bound to a
    // class (the page), else null.
    std::shared_ptr<rt::MovieClip> currentPage(const Section& s) const;
    // Where the book is: "mainMenu", "histoire002 page 3", "bonusClip game 2".
    std::string where() const;

    // A tap (touch begin and end on one point) through the event queue,
    // delivered at once; the same on the centre of an object's bounds.
    void tapAt(rt::Point p);
    void tap(const rt::DisplayObject& obj);
    // The first shown object with that name anywhere on the stage.
    std::shared_ptr<rt::DisplayObject> find(const std::string& name) const;

    // Leaves whatever shows for the menu: pages back, the home icon, or
    // the logo's end. Fails when the menu does not come.
    void returnToMenu();
    // From the menu into a section (its menu button, else the root's frame).
    void enter(const Section& s);
    // Every page of every story entered and paged through, every bonus
    // game shown, back at the menu after each; a Failure when a page does
    // not come, the census at the menu differs from baseline or a screen
    // left behind still lives. play runs on each screen after its frames.
    void walkEveryScreen(const Census& baseline, long framesPerScreen,
                         const std::function<void()>& play = {});
    // Taps every hotspot (ACT...) the screen shows, once each, in turn.
    void tapHotspots();

    Census census() const;

  private:
    void checkFrame();

    std::shared_ptr<const rt::Library> library_;
    std::unique_ptr<rt::Player> player_;
    BookMap map_;
    int nextTouch_ = 90000;
};

// Every object on the stage that input may aim at: named clips and
// hotspots (names beginning with ACT), shown and taking input, in stacking
// order.
std::vector<std::shared_ptr<rt::DisplayObject>> targetsOnScreen(rt::Stage& stage);
// Whether obj and every container above it are shown.
bool shownOnStage(const rt::DisplayObject& obj);

}  // namespace monkey
