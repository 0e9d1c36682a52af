/*
 * Runs a table of touchable clips: use makes one Spot per row, attach connects their touch
 * handlers, and show, hide and swap change by name which rows are in use. Unless a row's flags say
 * otherwise, a touch hides the clip and starts its animation and sound, and the sound's end shows
 * it again if the row is still in use. Clips are looked up by name at each step, not stored, and
 * the Spots refer to the one set of hooks kept in Hotspots.
 */
#include "pages/hotspots.h"

#include <string>

// One row at play. Its handlers are its own member functions, so every row
// has its own listener identity: two rows that share a sound key each hear
// the end of the playback they started.
class Hotspots::Spot : public rt::Object {
  public:
    Spot(rt::MovieClip& owner, const HotspotRow& row, const Hooks& hooks)
        : owner_(owner), row_(row), hooks_(hooks), inUse_(!row.has(hotspot::kHiddenAtSetUp)) {}

    const HotspotRow& row() const { return row_; }
    bool inUse() const { return inUse_; }
    std::shared_ptr<rt::DisplayObject> clip() const { return findChild(owner_, row_.name); }

    void setInUse(bool inUse) {
        inUse_ = inUse;
        if (auto c = clip()) c->setVisible(inUse);
    }
    void attach() {
        if (auto c = clip())
            c->addEventListener(rt::EventType::TouchBegin, this, &Spot::onTouchTap);
    }

    // Runs on touch-begin.
    void onTouchTap(rt::Event&) {
        // Holds the owner until the handler returns, because the hook or a listener run below
        // could drop the last other reference to it.
        auto keepOwner = owner_.weak_from_this().lock();
        if (!row_.has(hotspot::kNeverHidden))
            if (auto c = clip()) c->setVisible(false);
        if (row_.has(hotspot::kOnce)) inUse_ = false;
        if (row_.has(hotspot::kTraceOnTouch) && row_.traceText) owner_.trace(row_.traceText);
        if (row_.animates)
            if (auto a = std::dynamic_pointer_cast<rt::MovieClip>(findChild(owner_, row_.animates)))
                a->gotoAndPlay(2);
        // A kOnce row plays its sound but gets no completion listener, so the end of the sound
        // does not bring its clip back.
        if (row_.key && !row_.has(hotspot::kNeverHidden)) {
            row_.key.play();
            if (!row_.has(hotspot::kOnce))
                row_.key.addEventListener(rt::EventType::SoundComplete, this, &Spot::ecoutestop);
        }
        if (row_.has(hotspot::kOnce))
            if (auto c = clip())
                c->removeEventListener(rt::EventType::TouchBegin, this, &Spot::onTouchTap);
        if (hooks_.touched) hooks_.touched(row_);
    }

    // Runs at the end of the playback the touch started.
    void ecoutestop(rt::Event&) {
        auto keepOwner = owner_.weak_from_this().lock();
        if (inUse_)
            if (auto c = clip()) c->setVisible(true);
        // Through the slot: it acts on the newest playback of the key, which
        // may be a later one where this handler is not attached.
        row_.key.removeEventListener(rt::EventType::SoundComplete, this, &Spot::ecoutestop);
        if (row_.has(hotspot::kMoreOnCompletion)) {
            row_.thenPlays.play();
            if (hooks_.soundEnded) hooks_.soundEnded(row_);
        }
    }

  private:
    rt::MovieClip& owner_;
    const HotspotRow& row_;
    const Hooks& hooks_;
    bool inUse_;
};

std::shared_ptr<rt::DisplayObject> findChild(const rt::MovieClip& owner, std::string_view path) {
    const rt::MovieClip* at = &owner;
    std::shared_ptr<rt::DisplayObject> found;
    while (at) {
        // For "a.b" the first pass finds a and leaves "b"; the second sees no dot and returns what
        // it finds. A missing link gives null, and so does a link that is not a MovieClip while
        // names are still left.
        const std::size_t dot = path.find('.');
        found = at->getChildByName(std::string(path.substr(0, dot)));
        if (dot == std::string_view::npos || !found) return found;
        path.remove_prefix(dot + 1);
        at = dynamic_cast<const rt::MovieClip*>(found.get());
    }
    return nullptr;
}

Hotspots::Hotspots() = default;
Hotspots::~Hotspots() = default;

void Hotspots::use(rt::MovieClip& owner, std::span<const HotspotRow> rows, Hooks hooks) {
    hooks_ = std::move(hooks);
    spots_.clear();
    spots_.reserve(rows.size());
    for (const HotspotRow& row : rows) {
        spots_.push_back(std::make_shared<Spot>(owner, row, hooks_));
        // The constructor has already set inUse_ to false; this call is what hides the clip.
        if (row.has(hotspot::kHiddenAtSetUp)) spots_.back()->setInUse(false);
    }
}

void Hotspots::attach() {
    for (const auto& s : spots_) s->attach();
}

// The first row with the name wins. An unknown name gives null, which makes show and hide do
// nothing and inUse return false.
Hotspots::Spot* Hotspots::spot(std::string_view name) const {
    for (const auto& s : spots_)
        if (s->row().name == name) return s.get();
    return nullptr;
}

void Hotspots::show(std::string_view name) {
    if (Spot* s = spot(name)) s->setInUse(true);
}

void Hotspots::hide(std::string_view name) {
    if (Spot* s = spot(name)) s->setInUse(false);
}

// Hides first, so the two clips are not shown together in between.
void Hotspots::swap(std::string_view from, std::string_view to) {
    hide(from);
    show(to);
}

bool Hotspots::inUse(std::string_view name) const {
    const Spot* s = spot(name);
    return s && s->inUse();
}

const HotspotRow* Hotspots::row(std::string_view name) const {
    const Spot* s = spot(name);
    return s ? &s->row() : nullptr;
}
