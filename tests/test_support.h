// Helpers shared by the runtime's tests: libraries built in code, a player
// whose log is captured, and small display objects to aim input at.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/player.h"

namespace rt_test {

// A symbol of `frames` frames, bound to className (empty: a plain clip).
inline rt::SymbolDef symbol(std::string name, int frames, std::string className = {}) {
    rt::SymbolDef s;
    s.name = std::move(name);
    s.className = std::move(className);
    s.file = "test";
    s.totalFrames = frames;
    return s;
}

// A keyframe that sets nothing yet.
inline rt::Keyframe key(int frame) {
    rt::Keyframe k;
    k.frame = frame;
    return k;
}

// A clip of `symbolName` placed on frames from..to at (x, y).
inline rt::Placement clipAt(std::string name, std::string symbolName, int from, int to,
                            double x = 0, double y = 0) {
    rt::Placement p;
    p.kind = rt::Placement::Kind::Symbol;
    p.name = std::move(name);
    p.symbol = std::move(symbolName);
    p.from = from;
    p.to = to;
    rt::Keyframe k = key(from);
    k.x = x;
    k.y = y;
    p.keys = {k};
    return p;
}

// A filled rectangle placed on frames from..to.
inline rt::Placement boxAt(std::string name, rt::Rect box, int from, int to) {
    rt::Placement p;
    p.kind = rt::Placement::Kind::Shape;
    p.name = std::move(name);
    rt::Shape::Command c;
    c.kind = rt::Shape::Command::Kind::Rect;
    c.box = box;
    c.fill = 0x336699;
    p.shape = {c};
    p.from = from;
    p.to = to;
    p.keys = {key(from)};
    return p;
}

// A library of the given symbols; the first one is the root.
inline std::shared_ptr<rt::Library> library(std::vector<rt::SymbolDef> symbols, double fps = 30) {
    auto lib = std::make_shared<rt::Library>();
    lib->stage.fps = fps;
    lib->root = symbols.empty() ? "Main" : symbols.front().name;
    for (auto& s : symbols) {
        const std::string name = s.name;
        lib->symbols[name] = std::make_shared<const rt::SymbolDef>(std::move(s));
    }
    if (symbols.empty())
        lib->symbols["Main"] = std::make_shared<const rt::SymbolDef>(symbol("Main", 1));
    return lib;
}

// A player with its log captured as (time, line) pairs.
class Harness {
  public:
    struct Line {
        double time;
        std::string text;
        bool operator==(const Line&) const = default;
    };

    explicit Harness(std::shared_ptr<const rt::Library> lib = library({}),
                     rt::ClassRegistry classes = {}, rt::PlayerOptions options = {},
                     std::unique_ptr<rt::AudioDevice> audio = nullptr)
        : player(std::move(lib), std::move(classes), std::move(options), std::move(audio)) {
        player.onLog = [this](double t, const std::string& text) { log.push_back({t, text}); };
    }

    // The logged lines without their times.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (const Line& l : log) out.push_back(l.text);
        return out;
    }
    // The texts of the trace lines only.
    std::vector<std::string> traces() const {
        std::vector<std::string> out;
        for (const Line& l : log)
            if (l.text.starts_with("trace ")) out.push_back(l.text.substr(6));
        return out;
    }

    rt::Player player;
    std::vector<Line> log;
};

// A clip holding one filled rectangle, drawn in the clip's own coordinates.
inline std::shared_ptr<rt::MovieClip> boxClip(rt::Player& p, std::string name, rt::Rect box) {
    auto clip = std::make_shared<rt::MovieClip>(p);
    clip->setName(std::move(name));
    auto shape = std::make_shared<rt::Shape>(p);
    shape->beginFill(0x808080);
    shape->drawRect(box.x, box.y, box.width, box.height);
    clip->addChild(shape);
    return clip;
}

// A bare rectangle shape.
inline std::shared_ptr<rt::Shape> boxShape(rt::Player& p, std::string name, rt::Rect box) {
    auto shape = std::make_shared<rt::Shape>(p);
    shape->setName(std::move(name));
    shape->beginFill(0x808080);
    shape->drawRect(box.x, box.y, box.width, box.height);
    return shape;
}

// The names of a container's children, back to front, joined by commas.
inline std::string childNames(const rt::Container& c) {
    std::string out;
    for (const auto& child : c.children()) {
        if (!out.empty()) out += ",";
        out += child->name();
    }
    return out;
}

inline std::string nameOf(const rt::DisplayObject* o) {
    return o ? o->name() : "null";
}

#define EXPECT_RECT_NEAR(actual, ex, ey, ew, eh)   \
    do {                                           \
        const rt::Rect r_ = (actual);              \
        EXPECT_NEAR(r_.x, (ex), 1e-9) << "x";      \
        EXPECT_NEAR(r_.y, (ey), 1e-9) << "y";      \
        EXPECT_NEAR(r_.width, (ew), 1e-9) << "w";  \
        EXPECT_NEAR(r_.height, (eh), 1e-9) << "h"; \
    } while (0)

#define EXPECT_POINT_NEAR(actual, ex, ey)     \
    do {                                      \
        const rt::Point p_ = (actual);        \
        EXPECT_NEAR(p_.x, (ex), 1e-9) << "x"; \
        EXPECT_NEAR(p_.y, (ey), 1e-9) << "y"; \
    } while (0)

}  // namespace rt_test
