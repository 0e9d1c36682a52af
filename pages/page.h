// The skeleton of every story page: a clip whose frame-1 script is its
// set-up, with the conventions all pages share (text variants, hotspots,
// the success reward and its timer, drags and drop zones). A page class
// states only its own clips, state, rules and constants.
#pragma once

#include <array>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pages/hotspots.h"
#include "pages/text_variants.h"
#include "runtime/player.h"

class Page : public rt::MovieClip {
  public:
    using MovieClip::MovieClip;

    // The device's primary language code, read at set-up.
    std::string langueCourante;
    // The reward timer, made at set-up and started by the trigger.
    std::shared_ptr<rt::Timer> timerStarWin;

    // What every page's artwork holds besides its own tables.
    static constexpr std::array<const char*, 3> kRewardClips{"starWin", "starWin2",
                                                             "next_arrow_indication"};

  protected:
    // Set-up steps shared by every page: stop on frame 1, touch points
    // (unless the page keeps the shell's setting), the language code read
    // and traced, and each text variant set chosen by it.
    void setUpPage(std::span<const char* const> textSets, bool touchPoints = true);
    void setUpPage(std::initializer_list<const char*> textSets, bool touchPoints = true) {
        setUpPage(std::span(textSets.begin(), textSets.size()), touchPoints);
    }
    // A text variant set of this page, by its base name ("textePage01").
    TextVariants texts(const std::string& base) const { return TextVariants(*this, base); }

    // A named child clip; the artwork check guarantees it exists.
    std::shared_ptr<rt::MovieClip> clip(const std::string& name) const { return child(name); }
    // Shows or hides a named child.
    void setShown(const std::string& name, bool shown) const {
        if (auto c = child<rt::DisplayObject>(name)) c->setVisible(shown);
    }

    // --- hotspots (see pages/hotspots.h) ---
    // In the set-up step that hides the hotspots of later states: takes the
    // page's table and hides its rows hidden at set-up.
    void useHotspots(std::span<const HotspotRow> rows);
    // The last set-up step: every row's touch-begin handler attached.
    void attachHotspots() { hotspots_.attach(); }
    // A row put in use and shown.
    void showHotspot(std::string_view name) { hotspots_.show(name); }
    // A row retired: hidden, and not shown again when its sound ends.
    void hideHotspot(std::string_view name) { hotspots_.hide(name); }
    void swapHotspot(std::string_view from, std::string_view to) { hotspots_.swap(from, to); }
    bool hotspotInUse(std::string_view name) const { return hotspots_.inUse(name); }
    // A page's own work after a row's usual touch (a touch area that starts
    // the game), and at the end of a kMoreOnCompletion row's sound.
    virtual void hotspotTouched(const HotspotRow&) {}
    virtual void hotspotSoundEnded(const HotspotRow&) {}

    // --- success reward ---
    void makeRewardTimer(double delayMs);
    // Attaches complete to the reward timer and starts it.
    template <class P>
    void startRewardTimer(void (P::*complete)(rt::Event&)) {
        timerStarWin->addEventListener(rt::EventType::TimerComplete, static_cast<P*>(this),
                                       complete);
        timerStarWin->start();
    }
    // The reward's common core: both stars from frame 2, the star sound (or
    // the chapter's end on a story's last page), the trace, the arrow.
    struct RewardCore {
        bool lastPage = false;
        bool traceIt = true;
        const char* traceText = "fleche blanche";
    };
    void rewardCore(const RewardCore& how);
    void rewardCore() { rewardCore(RewardCore{}); }

    // --- drags ---
    // Bounded drag by the event's touch point within rect (parent coordinates).
    void boundedDrag(rt::DisplayObject& obj, const rt::Event& e, rt::Rect rect);
    // Free drag pick-up: raised to index (or the top when negative), dragged
    // by the event's touch point, scaled up and a pick-up sound played.
    void pickUp(rt::DisplayObject& obj, const rt::Event& e, int index = -1, double scale = 1,
                void (*sound)() = nullptr);
    // Free drag let go: the drag of that touch point ends, "drop" is traced
    // and the scale returns to 1; an object let go partly off the stage or
    // mostly under a paging button is slid back within reach (keepInReach).
    void letGo(rt::DisplayObject& obj, const rt::Event& e, bool traceDrop = true);
    // Slides an object whose box lies partly off the stage back onto it
    // whole, and one lying mostly under a paging button to just above it:
    // a small finger finds it again, and a tap on it turns no page.
    void keepInReach(rt::DisplayObject& obj);
    // The paging buttons, which lie over every page (the main timeline's).
    static constexpr std::array<const char*, 2> kPagingButtons{"nextBtn", "prevBtn"};
    // The overlap test of two clips' bounding boxes on the stage.
    static bool overlaps(const rt::DisplayObject& a, const rt::DisplayObject& b) {
        return a.hitTestObject(b);
    }

  private:
    Hotspots hotspots_;
};
