/*
 * Works out how a placed child looks on a given frame, and answers lookups of labels, symbols and
 * texts. stateAt folds the keyframes into one state, blends it towards the next key if the last
 * one tweens, and then lets a motion path replace the position. For that, MotionPath::at turns a
 * fraction of the path's length into a point and a direction. The lookups change nothing and
 * report a miss as nullopt, null or an empty string.
 */
#include "runtime/symbol.h"

#include <algorithm>
#include <cmath>

namespace rt {

namespace {

// Copies only what the key sets, so applying the keys in order carries unset values forward.
void applyKey(PlacedState& s, const Keyframe& k) {
    if (k.x) s.x = *k.x;
    if (k.y) s.y = *k.y;
    if (k.scaleX) s.scaleX = *k.scaleX;
    if (k.scaleY) s.scaleY = *k.scaleY;
    if (k.rotation) s.rotation = *k.rotation;
    if (k.alpha) s.alpha = *k.alpha;
    if (k.visible) s.visible = *k.visible;
}

}  // namespace

PlacedState stateAt(const Placement& p, int frame) {
    PlacedState s;
    std::size_t next = 0;
    const Keyframe* last = nullptr;
    // The first key counts even before it, so a child always has its own state.
    while (next < p.keys.size() && (next == 0 || p.keys[next].frame <= frame)) {
        last = &p.keys[next];
        applyKey(s, *last);
        ++next;
    }
    // The loop stopped at a key later than frame, so here last->frame < frame < to.frame and the
    // divisor below is positive. The frame test matters because the first key is applied even to
    // earlier frames.
    if (last && last->tween && next < p.keys.size() && frame > last->frame) {
        const Keyframe& to = p.keys[next];
        // For keys at frames 10 and 20, frame 15 gives u = 0.5, so x going from 100 to 200 becomes
        // 150.
        const double u = double(frame - last->frame) / double(to.frame - last->frame);
        // A value the next key leaves unset holds still during the tween. Visibility is not
        // blended; it changes when its key is reached.
        auto lerp = [u](double& v, const std::optional<double>& target) {
            if (target) v += (*target - v) * u;
        };
        lerp(s.x, to.x);
        lerp(s.y, to.y);
        lerp(s.scaleX, to.scaleX);
        lerp(s.scaleY, to.scaleY);
        lerp(s.rotation, to.rotation);
        lerp(s.alpha, to.alpha);
    }
    if (p.motion && frame >= p.motion->from && frame <= p.motion->to) {
        const MotionPath& m = *p.motion;
        // A path that starts and ends on the same frame stays at its start instead of dividing by
        // zero.
        const double t = m.to > m.from ? double(frame - m.from) / double(m.to - m.from) : 0.0;
        double angle = 0;
        const Point pos = m.at(std::clamp(t, 0.0, 1.0), &angle);
        s.x = pos.x;
        s.y = pos.y;
        // The path's angle replaces the rotation from the keys; it is not added to it.
        if (m.orient) s.rotation = angle;
    }
    return s;
}

// Measures by length, not by point count. For (0,0), (10,0), (10,30) and t = 0.5 the target is 20
// of 40: the first segment uses up 10, the second is entered by a third, giving (10,10) at 90
// degrees.
Point MotionPath::at(double t, double* angleDeg) const {
    if (angleDeg) *angleDeg = 0;
    if (points.empty()) return {};
    if (points.size() == 1) return points.front();
    if (!(t > 0)) t = 0;  // also maps NaN to the start
    if (t > 1) t = 1;

    double total = 0;
    for (std::size_t i = 1; i < points.size(); ++i) {
        total += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    }
    const double target = t * total;

    // The segment holding the target distance; zero-length segments are
    // passed over so that the angle comes from a real direction.
    double walked = 0;
    std::size_t seg = 0;  // index of the segment's end point
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double len = std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
        if (len <= 0) continue;
        seg = i;
        if (walked + len >= target) {
            const double u = (target - walked) / len;
            const Point a = points[i - 1], b = points[i];
            if (angleDeg) *angleDeg = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / M_PI;
            return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
        }
        walked += len;
    }
    // Rounding left the target past the last segment, or every segment has
    // zero length: the end of the path.
    if (angleDeg && seg > 0) {
        const Point a = points[seg - 1], b = points[seg];
        *angleDeg = std::atan2(b.y - a.y, b.x - a.x) * 180.0 / M_PI;
    }
    return points.back();
}

std::optional<int> SymbolDef::frameOf(const std::string& label) const {
    const auto it = labels.find(label);
    if (it == labels.end()) return std::nullopt;
    return it->second;
}

std::string SymbolDef::labelAt(int frame) const {
    const std::string* best = nullptr;
    int bestFrame = 0;
    for (const auto& [name, f] : labels) {
        // With labels at frames 1 and 10, frame 9 gives the first one. If two labels share a
        // frame, the strict comparison keeps the one earlier in the map's name order.
        if (f <= frame && (!best || f > bestFrame)) {
            best = &name;
            bestFrame = f;
        }
    }
    return best ? *best : std::string();
}

const SymbolDef* Library::find(const std::string& symbol) const {
    const auto it = symbols.find(symbol);
    return it == symbols.end() ? nullptr : it->second.get();
}

// Falls back to English when the language or the entry is missing. An entry that exists but is
// empty is returned as it is.
std::string Library::text(const std::string& lang, const std::string& id) const {
    auto lookup = [&](const std::string& l) -> const std::string* {
        const auto table = texts.find(l);
        if (table == texts.end()) return nullptr;
        const auto entry = table->second.find(id);
        return entry == table->second.end() ? nullptr : &entry->second;
    };
    if (const std::string* t = lookup(lang)) return *t;
    if (const std::string* t = lookup("en")) return *t;
    return {};
}

}  // namespace rt
