// Hotspots: tappable clips whose names begin with ACT, each standing for a
// character or a prop. A clip declares them as a table, one row per
// hotspot, and this class gives every row the usual behaviour: on
// touch-begin the hotspot is hidden, its animation starts from frame 2,
// its sound plays and the end of that very playback brings it back.
//
// A row is "in use" while the clip wants it shown when idle. The game or
// the reward retires a row (hides it, or swaps it for its twin); a retired
// row stays hidden when its sound ends, so a character never shows its old
// and its new hotspot at once.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/movie_clip.h"
#include "sound/sound_key.h"

namespace hotspot {
// How a row differs from the usual hotspot; combine with |.
// Never hidden and plays no sound of its own: it only starts its animation.
inline constexpr unsigned kNeverHidden = 1u << 0;
// Writes its trace text on touch.
inline constexpr unsigned kTraceOnTouch = 1u << 1;
// At its sound's end it also plays thenPlays and calls the clip's hook.
inline constexpr unsigned kMoreOnCompletion = 1u << 2;
// The second-state twin of the row named twinOf: one shows, the other not.
inline constexpr unsigned kTwin = 1u << 3;
// Hidden at set-up; shown when the game reaches a state.
inline constexpr unsigned kHiddenAtSetUp = 1u << 4;
// A touch area hidden for good at its touch, without a completion handler.
inline constexpr unsigned kOnce = 1u << 5;
}  // namespace hotspot

struct HotspotRow {
    const char* name;                 // the clip, "ACTcordePage01" (dots for a grandchild)
    const char* animates = nullptr;   // a clip played from frame 2 on touch
    sound::Key key = {};              // the hotspot's sound
    unsigned variation = 0;           // hotspot::k... flags
    const char* traceText = nullptr;  // kTraceOnTouch
    sound::Key thenPlays = {};        // kMoreOnCompletion
    const char* twinOf = nullptr;     // kTwin

    bool has(unsigned flag) const { return (variation & flag) != 0; }
};

// A child of a clip by name, where dots lead to grandchildren ("a.b").
std::shared_ptr<rt::DisplayObject> findChild(const rt::MovieClip& owner, std::string_view path);

class Hotspots {
  public:
    // Extra work of a clip for some rows: after a touch's usual steps, and
    // at a kMoreOnCompletion row's sound end.
    struct Hooks {
        std::function<void(const HotspotRow&)> touched;
        std::function<void(const HotspotRow&)> soundEnded;
    };

    Hotspots();
    ~Hotspots();
    Hotspots(const Hotspots&) = delete;
    Hotspots& operator=(const Hotspots&) = delete;

    // Takes the owner's table (rows live as long as the table, a static
    // one) and hides the rows hidden at set-up. Replaces an earlier table.
    void use(rt::MovieClip& owner, std::span<const HotspotRow> rows, Hooks hooks = {});
    // Attaches every row's touch-begin handler.
    void attach();

    // Puts a row in use and shows it (a twin coming in, a later state).
    void show(std::string_view name);
    // Retires a row: hidden, and not shown again at its sound's end.
    void hide(std::string_view name);
    // Retires one row and puts the other in use.
    void swap(std::string_view from, std::string_view to);
    bool inUse(std::string_view name) const;
    const HotspotRow* row(std::string_view name) const;

  private:
    class Spot;
    Spot* spot(std::string_view name) const;
    Hooks hooks_;
    std::vector<std::shared_ptr<Spot>> spots_;
};
