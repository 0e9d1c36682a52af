#include "runtime/movie_clip.h"

#include <algorithm>

#include "runtime/artwork.h"
#include "runtime/player.h"

namespace rt {

void MovieClip::bindSymbol(std::shared_ptr<const Library> library,
                           std::shared_ptr<const SymbolDef> symbol) {
    library_ = std::move(library);
    symbol_ = std::move(symbol);
}

void MovieClip::enterFirstFrame() {
    frame_ = 1;
    playing_ = totalFrames() > 1;
    arrive(0);
}

void MovieClip::gotoAndPlay(int frame) {
    moveTo(frame, true);
}
void MovieClip::gotoAndStop(int frame) {
    moveTo(frame, false);
}

void MovieClip::gotoAndPlay(const std::string& label) {
    if (auto f = symbol_ ? symbol_->frameOf(label) : std::nullopt)
        moveTo(*f, true);
    else
        player().warn("clip " + name() + ": no label \"" + label + "\"");
}

void MovieClip::gotoAndStop(const std::string& label) {
    if (auto f = symbol_ ? symbol_->frameOf(label) : std::nullopt)
        moveTo(*f, false);
    else
        player().warn("clip " + name() + ": no label \"" + label + "\"");
}

void MovieClip::nextFrame() {
    moveTo(std::min(frame_ + 1, totalFrames()), false);
}
void MovieClip::prevFrame() {
    moveTo(std::max(frame_ - 1, 1), false);
}

void MovieClip::moveTo(int frame, bool play) {
    frame = std::clamp(frame, 1, totalFrames());
    playing_ = play;
    if (frame == frame_) return;
    const int previous = frame_;
    frame_ = frame;
    arrive(previous);
}

void MovieClip::advance() {
    if (playing_ && totalFrames() > 1) {
        const int previous = frame_;
        frame_ = frame_ >= totalFrames() ? 1 : frame_ + 1;
        arrive(previous);
    }
}

void MovieClip::arrive(int previous) {
    // The clip stays alive through its own frame script, even if the script
    // removes it from the display.
    std::shared_ptr<Object> keep = weak_from_this().lock();
    const int frame = frame_;
    syncChildren(previous);
    if (frame_ != frame) return;  // a child's set-up moved this clip on
    animateChildren();
    if (symbol_ && symbol_->stops.count(frame)) playing_ = false;
    if (auto it = scripts_.find(frame); it != scripts_.end()) {
        auto script = it->second;  // the script may replace itself
        script();
    }
}

DisplayPtr MovieClip::timelineChild(int placement) const {
    for (const auto& c : children())
        if (c->placementIndex() == placement) return c;
    return nullptr;
}

void MovieClip::syncChildren(int previous) {
    if (!symbol_) return;
    const auto& placements = symbol_->placements;
    const int frame = frame_;
    // Leaving a span removes the child.
    for (int i = 0; i < int(placements.size()); ++i) {
        if (placements[i].spans(frame)) continue;
        if (auto c = timelineChild(i)) removeChild(*c);
    }
    // Entering a span makes the child anew, in stacking order.
    std::vector<std::pair<int, DisplayPtr>> made;
    for (int i = 0; i < int(placements.size()); ++i) {
        const Placement& p = placements[i];
        if (!p.spans(frame) || (previous > 0 && p.spans(previous))) continue;
        if (timelineChild(i)) continue;
        DisplayPtr obj = instantiate(player(), library_, p);
        obj->setPlacementIndex(i);
        int at = numChildren();
        for (int k = 0; k < numChildren(); ++k) {
            if (children()[k]->placementIndex() > i) {
                at = k;
                break;
            }
        }
        addChildAt(obj, at);
        made.emplace_back(i, std::move(obj));
    }
    for (auto& [i, obj] : made) {
        const std::string& maskName = placements[i].mask;
        if (!maskName.empty())
            if (auto m = getChildByName(maskName)) obj->setMask(m);
    }
    // Then each new clip arrives on its frame 1 (and runs its set-up), in
    // its place on the display. A set-up may move this clip on: the new
    // clips that the move left in place are still set up.
    for (auto& [i, obj] : made) {
        if (obj->parent() != this) continue;
        if (auto clip = std::dynamic_pointer_cast<MovieClip>(obj)) clip->enterFirstFrame();
    }
}

void MovieClip::animateChildren() {
    if (!symbol_) return;
    const auto& placements = symbol_->placements;
    for (const auto& c : children()) {
        const int i = c->placementIndex();
        if (i < 0 || i >= int(placements.size()) || c->scripted()) continue;
        const Placement& p = placements[i];
        if (p.animated() && p.spans(frame_)) applyPlacementState(*c, p, frame_);
    }
}

}  // namespace rt
