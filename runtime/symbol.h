// The artwork's data model: symbols (timelines) with frames, labels, stop
// actions and the children placed on spans of frames.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "runtime/display.h"

namespace rt {

// State of a placed child at a keyframe; unset values keep the previous key's.
struct Keyframe {
    int frame = 1;
    std::optional<double> x, y, scaleX, scaleY, rotation, alpha;
    std::optional<bool> visible;
    bool tween = false;  // interpolate linearly towards the next keyframe
};

// Motion along a curve between two frames: the position follows the
// flattened path at constant speed.
struct MotionPath {
    int from = 1;
    int to = 1;
    std::vector<Point> points;  // flattened, in the parent's coordinates
    bool orient = false;        // turn the child along the path
    Point at(double t, double* angleDeg = nullptr) const;
};

struct TextSpec {
    std::string id;    // entry of the text table, or empty for literal text
    std::string lang;  // language of the text table to read
    std::string literal;
    TextFormat format;
    double width = 200, height = 40;
};

struct Placement {
    enum class Kind { Symbol, Drawing, Shape, Text } kind = Kind::Symbol;
    std::string name;
    std::string symbol;                           // Kind::Symbol
    std::shared_ptr<const DrawingAsset> drawing;  // Kind::Drawing
    std::vector<Shape::Command> shape;            // Kind::Shape
    TextSpec text;                                // Kind::Text
    int from = 1, to = 1;                         // frames on which the child exists
    std::vector<Keyframe> keys;                   // sorted by frame; the first is at `from`
    std::optional<MotionPath> motion;
    std::optional<ColorTransform> color;
    std::vector<DropShadowFilter> filters;
    bool mouseEnabled = true;
    std::string mask;  // name of a sibling placement that masks this child
    bool animated() const { return keys.size() > 1 || motion.has_value(); }
    bool spans(int frame) const { return frame >= from && frame <= to; }
};

// The state of a placement at a frame: its keyframes applied in turn, a
// tween interpolated towards the next key, a motion path followed.
struct PlacedState {
    double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
    bool visible = true;
};
PlacedState stateAt(const Placement& p, int frame);

struct SymbolDef {
    std::string name;
    std::string className;  // behaviour class bound to this symbol, or empty
    std::string file;       // artwork file it came from
    int totalFrames = 1;
    std::map<std::string, int> labels;
    std::set<int> stops;
    std::vector<Placement> placements;  // back to front

    std::optional<int> frameOf(const std::string& label) const;
    // The nearest label at or before frame, or empty.
    std::string labelAt(int frame) const;
};

struct StageDef {
    int width = 1280;
    int height = 800;
    double fps = 30;
    std::uint32_t background = 0xffffff;
};

// Texts of every language by id: texts[lang][id].
using TextTable = std::map<std::string, std::map<std::string, std::string>>;

struct Library {
    StageDef stage;
    std::string root;  // the symbol of the main timeline
    std::map<std::string, std::shared_ptr<const SymbolDef>> symbols;
    std::map<std::string, std::shared_ptr<const DrawingAsset>> drawings;
    TextTable texts;

    const SymbolDef* find(const std::string& symbol) const;
    std::string text(const std::string& lang, const std::string& id) const;
};

}  // namespace rt
