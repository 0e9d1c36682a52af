/*
 * Turns JSON timelines, text tables and the sizes of SVG drawings into one Library, and stops at
 * the first fault by throwing an ArtworkError that says where it lies. The loaders at the end
 * create an ArtworkReader, have it load the texts, then the timeline files, and then finish, which
 * checks what needs the whole library. Texts come first because a text id is looked up at the
 * moment its placement is read. Inside a symbol, placements are first gathered as Pending, as
 * their frames can only be settled once the symbol's length is known. Ctx is handed down through
 * the calls, so a fault deep in a child still names its file, symbol and part.
 */
#include "runtime/artwork.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string_view>

#include "runtime/path_parse.h"
#include "runtime/player.h"
#include "runtime/svg_size.h"

namespace rt {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Larger files are refused before they are read.
constexpr std::uintmax_t kMaxFileBytes = 64ull * 1024 * 1024;
// Frame numbers above this are taken for mistakes (and keep arithmetic on
// frames far from overflow).
constexpr int kMaxFrame = 1'000'000;
// expandTextSets pairs this list by position with its own list of name suffixes, so a language
// added, removed or moved here has to change in the same place there.
constexpr std::array<std::string_view, 8> kLanguages = {"fr", "en", "de", "es",
                                                        "it", "ja", "ko", "zh-CN"};

std::string inQuotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// A JSON value as it appears in the file, shortened for messages.
std::string shown(const json& j) {
    std::string s = j.dump();
    // The limit counts the closing dots: a value of 41 bytes or more is cut to 37 and "..." brings
    // it back to 40.
    if (s.size() > 40) s = s.substr(0, 37) + "...";
    return s;
}

std::string languageList() {
    std::string out;
    for (std::string_view l : kLanguages) {
        if (!out.empty()) out += ' ';
        out += l;
    }
    return out;
}

// The match is exact, including case: "zh-CN" is known, while "zh" and "zh-cn" are not.
bool knownLanguage(std::string_view lang) {
    return std::find(kLanguages.begin(), kLanguages.end(), lang) != kLanguages.end();
}

// Where a fault lies: the file, the symbol (empty for file-level faults)
// and the part of the symbol ("child 3 \"rope\", key 2").
struct Ctx {
    std::string file;
    std::string symbol;
    std::string part;

    // Returns a longer copy and leaves this one as it was, so a loop can derive a context for each
    // element from the same parent. With part "child 3", in("key 2") gives "child 3, key 2"; with
    // an empty part it gives just "key 2".
    Ctx in(const std::string& p) const {
        Ctx c = *this;
        c.part = part.empty() ? p : part + ", " + p;
        return c;
    }
    // Never returns, and the readers lean on that: they use a value straight after its check, and
    // colour() ends on this call without a return. Empty symbol and part are left out, so a
    // file-level fault reads "file: what".
    [[noreturn]] void fail(const std::string& what) const {
        std::string m = file + ": ";
        if (!symbol.empty()) m += "symbol " + symbol + ": ";
        if (!part.empty()) m += part + ": ";
        throw ArtworkError(m + what);
    }
};

// Asks for the size before reading, so an oversized file never reaches memory. A missing file, one
// over the limit and a failed read each end in c.fail with a message of their own, so callers need
// no check on the result.
std::string readWholeFile(const Files& files, const fs::path& path, const Ctx& c) {
    const std::optional<std::uintmax_t> size = files.size(path);
    if (!size) c.fail("cannot read " + path.string() + " (no such file)");
    // A file of exactly the limit still passes.
    if (*size > kMaxFileBytes) {
        c.fail(path.string() + " is too large (" + std::to_string(*size) +
               " bytes; the limit is 64 MB)");
    }
    std::string why;
    std::optional<std::string> data = files.read(path, &why);
    if (!data) c.fail("cannot read " + path.string() + " (" + why + ")");
    return std::move(*data);
}

// The *.json files directly in a listed folder, in name order.
std::vector<fs::path> jsonFiles(const fs::path& folder, const std::vector<std::string>& names) {
    std::vector<fs::path> files;
    // Only the last extension counts, so "fr.story1.json" is taken; the comparison is
    // case-sensitive and "A.JSON" is passed over.
    for (const std::string& name : names)
        if (fs::path(name).extension() == ".json") files.push_back(folder / name);
    // Sorting makes the reading order independent of how the source lists a folder. That order
    // decides which of two files with the same symbol, stage or root is reported as the second
    // one.
    std::sort(files.begin(), files.end());
    return files;
}

// ---------------------------------------------------------------------------
// JSON parsing, with repeated keys reported (the parser alone keeps the last).

struct PathSeg {
    std::string key;  // member name, or empty for an array element
    long index = -1;
};

// "children" [2] "keys" [0] -> "child 3, key 1".
std::string describePath(const std::vector<PathSeg>& segs, std::size_t from) {
    std::string out;
    auto add = [&](const std::string& s) { out += (out.empty() ? "" : ", ") + s; };
    for (std::size_t i = from; i < segs.size(); ++i) {
        const PathSeg& s = segs[i];
        // A member followed by an array element is told as one step, "child 3" rather than
        // "children, [2]", and the extra ++i below then skips the element. An empty key is what
        // marks a segment as an element.
        const bool elementNext = i + 1 < segs.size() && segs[i + 1].key.empty();
        if (!s.key.empty() && elementNext) {
            // Positions are stored from 0. The lists an artist knows by name are counted from 1 in
            // messages, while other lists keep their JSON index: element 4 of "ids" becomes
            // "ids[4]".
            const long n = segs[i + 1].index + 1;
            if (s.key == "children")
                add("child " + std::to_string(n));
            else if (s.key == "keys")
                add("key " + std::to_string(n));
            else if (s.key == "shapes")
                add("shape " + std::to_string(n));
            else
                add(s.key + "[" + std::to_string(n - 1) + "]");
            ++i;
        } else if (!s.key.empty()) {
            add(s.key);
        } else {
            add("[" + std::to_string(s.index) + "]");
        }
    }
    return out;
}

// Parses the text while a callback follows the nesting on a stack of its own, because a repeated
// key can no longer be seen in the finished value. Only the first repeat is kept, and it is
// reported after parsing, so a syntax error anywhere in the file is reported in preference to it.
json parseJson(const std::string& text, const Ctx& c) {
    // One open object or array. An object uses keys (those seen so far) and key (the member being
    // read); an array uses index, which stays at -1 until its first element starts.
    struct Level {
        bool object = true;
        std::set<std::string> keys;
        std::string key;
        long index = -1;
    };
    std::vector<Level> stack;
    std::optional<std::string> duplicate;
    std::vector<PathSeg> duplicateAt;

    // Has to run before a new level is pushed, so that it counts the element in the array that
    // holds it and not in the container just opened. Inside an object it does nothing, as the key
    // event has already named the member.
    auto elementStarts = [&] {
        if (!stack.empty() && !stack.back().object) ++stack.back().index;
    };
    auto callback = [&](int, json::parse_event_t event, json& parsed) {
        using E = json::parse_event_t;
        switch (event) {
            case E::object_start:
                elementStarts();
                stack.push_back({true, {}, {}, -1});
                break;
            case E::array_start:
                elementStarts();
                stack.push_back({false, {}, {}, -1});
                break;
            case E::object_end:
            case E::array_end:
                if (!stack.empty()) stack.pop_back();
                break;
            case E::key: {
                Level& top = stack.back();
                top.key = parsed.get<std::string>();
                // A failed insert means that this object has had the key before. The test on
                // duplicate keeps the place of the first repeat from being mixed with that of a
                // later one.
                if (!top.keys.insert(top.key).second && !duplicate) {
                    duplicate = top.key;
                    // Stops short of the innermost level, whose current key is the repeated field
                    // itself. For a field given twice in the second key of the first child of
                    // Rope, the path is symbols, Rope, children, [0], keys, [1].
                    for (std::size_t i = 0; i + 1 < stack.size(); ++i) {
                        if (stack[i].object)
                            duplicateAt.push_back({stack[i].key, -1});
                        else
                            duplicateAt.push_back({"", stack[i].index});
                    }
                }
                break;
            }
            case E::value:
                elementStarts();
                break;
        }
        // Returning true keeps the value in the result; false would drop it.
        return true;
    };

    json j;
    try {
        j = json::parse(text, callback);
    } catch (const json::exception& e) {
        c.fail(std::string("not valid JSON: ") + e.what());
    }
    if (duplicate) {
        // A path of just "symbols" means that the repeated key is itself a symbol's name, so the
        // message is about the symbol and not about a field.
        if (duplicateAt.size() == 1 && duplicateAt[0].key == "symbols") {
            Ctx{c.file, *duplicate, ""}.fail("defined twice in this file");
        }
        // The first two steps are "symbols" and the symbol's name, which go into the context; the
        // description starts at the third. The path symbols, Rope, children, [0], keys, [1] gives
        // "symbol Rope: child 1, key 2".
        if (duplicateAt.size() >= 2 && duplicateAt[0].key == "symbols") {
            Ctx{c.file, duplicateAt[1].key, describePath(duplicateAt, 2)}.fail(
                "field " + inQuotes(*duplicate) + " appears twice");
        }
        // Serves the top level of a file, the stage and the text tables. At the top level the path
        // is empty, and then in() adds no part to the message.
        c.in(describePath(duplicateAt, 0)).fail("field " + inQuotes(*duplicate) + " appears twice");
    }
    return j;
}

// ---------------------------------------------------------------------------
// Reading values

std::size_t editDistance(std::string_view a, std::string_view b) {
    // Counts the insertions, deletions and replacements that turn a into b, ignoring case, with
    // one row of the usual table. After round i, row[j] is the distance from the first i letters
    // of a to the first j of b. "colour" to "color" is 1, and "Frame" to "frame" is 0.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diag = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is the diagonal neighbour of the next column, so it is saved before
            // it is overwritten and handed on through diag.
            const std::size_t up = row[j];
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (same ? 0 : 1)});
            diag = up;
        }
    }
    return row[b.size()];
}

void requireObject(const Ctx& c, const json& j, std::string_view what) {
    if (!j.is_object()) c.fail(std::string(what) + " must be a JSON object, not " + shown(j));
}

// Unknown fields are refused: they are nearly always typing mistakes.
void checkFields(const Ctx& c, const json& obj, std::initializer_list<std::string_view> allowed,
                 std::string_view what) {
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        const std::string& key = it.key();
        if (std::find(allowed.begin(), allowed.end(), key) != allowed.end()) continue;
        std::string msg = "unknown field " + inQuotes(key) + " in " + std::string(what);
        std::string_view best;
        // Starting at 3 with a strict comparison, only names at most two edits away are suggested,
        // and the first listed wins a tie. In a child, "scalX" is one edit from both "scaleX" and
        // "scale"; "scaleX" stands earlier in the list and is the one offered.
        std::size_t bestDist = 3;
        for (std::string_view a : allowed) {
            const std::size_t d = editDistance(key, a);
            if (d < bestDist) {
                bestDist = d;
                best = a;
            }
        }
        if (!best.empty()) msg += " (did you mean " + inQuotes(best) + "?)";
        c.fail(msg);
    }
}

// Null means that the field is absent. A field written as JSON null is returned as a pointer to
// that null value, which is how readShape tells "fill": null from no fill at all. The pointer
// leads into obj and lasts no longer than it does.
const json* field(const json& obj, std::string_view name) {
    const auto it = obj.find(name);
    return it == obj.end() ? nullptr : &*it;
}

double number(const Ctx& c, const json& j, std::string_view name) {
    if (!j.is_number()) c.fail(inQuotes(name) + " must be a number, not " + shown(j));
    const double v = j.get<double>();
    if (!std::isfinite(v)) c.fail(inQuotes(name) + " is out of range");
    return v;
}

double nonNegative(const Ctx& c, const json& j, std::string_view name) {
    const double v = number(c, j, name);
    if (v < 0) c.fail(inQuotes(name) + " is negative (" + shown(j) + ")");
    return v;
}

// Both ends are allowed. A value outside is refused and not clamped, so 1.5 is an error and does
// not become 1.
double unitInterval(const Ctx& c, const json& j, std::string_view name) {
    const double v = number(c, j, name);
    if (v < 0 || v > 1) c.fail(inQuotes(name) + " must lie between 0 and 1, not " + shown(j));
    return v;
}

bool boolean(const Ctx& c, const json& j, std::string_view name) {
    if (!j.is_boolean()) c.fail(inQuotes(name) + " must be true or false, not " + shown(j));
    return j.get<bool>();
}

// An empty string is an error unless the caller allows it, as readText does for a literal and for
// a font.
std::string string(const Ctx& c, const json& j, std::string_view name, bool allowEmpty = false) {
    if (!j.is_string()) c.fail(inQuotes(name) + " must be a string, not " + shown(j));
    std::string s = j.get<std::string>();
    if (s.empty() && !allowEmpty) c.fail(inQuotes(name) + " is empty");
    return s;
}

// Takes exactly "#" and six hex digits; short forms such as "#fff" fail. All digits are checked
// before the conversion, so stoul cannot throw here: "#ff8000" becomes 0xff8000. A malformed
// string falls through to the same message as a value that is no string.
std::uint32_t colour(const Ctx& c, const json& j, std::string_view name) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        const bool hex =
            s.size() == 7 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char ch) {
                return std::isxdigit(static_cast<unsigned char>(ch)) != 0;
            });
        if (hex) return static_cast<std::uint32_t>(std::stoul(s.substr(1), nullptr, 16));
    }
    c.fail("colour " + inQuotes(name) + " must be written \"#rrggbb\", not " + shown(j));
}

// A frame number of `what` ("label \"x\"", "key"): whole and at least 1.
int frameNumber(const Ctx& c, const json& j, const std::string& what) {
    if (!j.is_number()) c.fail(what + " needs a frame number, not " + shown(j));
    // Read as a double so that 3.0 passes as frame 3 while 2.5 is refused. The range is checked
    // before the cast to int, since casting a double that does not fit an int is undefined.
    const double v = j.get<double>();
    if (!std::isfinite(v) || v != std::floor(v)) {
        c.fail(what + " needs a whole frame number, not " + shown(j));
    }
    if (v < 1) c.fail(what + " is on frame " + shown(j) + ", below 1 (frames count from 1)");
    if (v > kMaxFrame) c.fail(what + " is on frame " + shown(j) + ", past the last possible one");
    return static_cast<int>(v);
}

// The length must be exactly n, so callers may index the result up to n - 1 without looking at its
// size.
std::vector<double> numbers(const Ctx& c, const json& j, std::string_view name, std::size_t n) {
    if (!j.is_array() || j.size() != n) {
        c.fail(inQuotes(name) + " must be a list of " + std::to_string(n) + " numbers, not " +
               shown(j));
    }
    std::vector<double> out;
    for (const json& v : j) out.push_back(number(c, v, name));
    return out;
}

// ---------------------------------------------------------------------------
// Parts of placements

ColorTransform readColorTransform(const Ctx& c, const json& j) {
    // Two forms are accepted: a plain colour string goes through setColor, and an object replaces
    // just the members it names. Members it leaves out keep the values of a default
    // ColorTransform.
    ColorTransform ct;
    if (j.is_string()) {
        ct.setColor(colour(c, j, "color"));
        return ct;
    }
    if (!j.is_object())
        c.fail("\"color\" must be \"#rrggbb\" or an object of multipliers and offsets");
    checkFields(c, j,
                {"redMultiplier", "greenMultiplier", "blueMultiplier", "alphaMultiplier",
                 "redOffset", "greenOffset", "blueOffset", "alphaOffset"},
                "a colour transform");
    auto get = [&](const char* name, double& out) {
        if (const json* v = field(j, name)) out = number(c, *v, name);
    };
    get("redMultiplier", ct.redMultiplier);
    get("greenMultiplier", ct.greenMultiplier);
    get("blueMultiplier", ct.blueMultiplier);
    get("alphaMultiplier", ct.alphaMultiplier);
    get("redOffset", ct.redOffset);
    get("greenOffset", ct.greenOffset);
    get("blueOffset", ct.blueOffset);
    get("alphaOffset", ct.alphaOffset);
    return ct;
}

DropShadowFilter readShadow(const Ctx& c, const json& j) {
    requireObject(c, j, "\"shadow\"");
    checkFields(c, j, {"distance", "angle", "color", "alpha", "blur", "blurX", "blurY", "strength"},
                "a shadow");
    DropShadowFilter f;
    if (const json* v = field(j, "distance")) f.distance = number(c, *v, "distance");
    if (const json* v = field(j, "angle")) f.angle = number(c, *v, "angle");
    if (const json* v = field(j, "color")) f.color = colour(c, *v, "color");
    if (const json* v = field(j, "alpha")) f.alpha = unitInterval(c, *v, "alpha");
    // The common blur is read before the two single ones, so those override it: {"blur": 4,
    // "blurX": 8} gives 8 across and 4 down.
    if (const json* v = field(j, "blur")) f.blurX = f.blurY = nonNegative(c, *v, "blur");
    if (const json* v = field(j, "blurX")) f.blurX = nonNegative(c, *v, "blurX");
    if (const json* v = field(j, "blurY")) f.blurY = nonNegative(c, *v, "blurY");
    if (const json* v = field(j, "strength")) f.strength = nonNegative(c, *v, "strength");
    return f;
}

std::vector<Shape::Command> readShape(const Ctx& c, const json& j) {
    requireObject(c, j, "a shape");
    checkFields(c, j,
                {"rect", "radius", "circle", "ellipse", "polygon", "path", "fill", "fillAlpha",
                 "stroke", "strokeWidth"},
                "a shape");
    using Kind = Shape::Command::Kind;
    // The paint is read once into base and copied into each command made below, because one path
    // can give several outlines that share the same fill and stroke.
    Shape::Command base;
    if (const json* v = field(j, "fill")) {
        // An explicit null turns the fill off; leaving the field out keeps the default fill of a
        // Command.
        if (v->is_null())
            base.filled = false;
        else
            base.fill = colour(c, *v, "fill");
    }
    if (const json* v = field(j, "fillAlpha")) base.fillAlpha = unitInterval(c, *v, "fillAlpha");
    if (const json* v = field(j, "stroke")) {
        base.stroke = colour(c, *v, "stroke");
        // A stroke without a width is 1 wide. "strokeWidth" is read after this, so it replaces the
        // 1 whenever it is given.
        base.strokeWidth = 1;
    }
    if (const json* v = field(j, "strokeWidth"))
        base.strokeWidth = nonNegative(c, *v, "strokeWidth");

    int geometries = 0;
    for (const char* g : {"rect", "circle", "ellipse", "polygon", "path"})
        geometries += j.contains(g);
    if (geometries != 1) {
        c.fail(
            "a shape needs exactly one of \"rect\", \"circle\", \"ellipse\", \"polygon\" or "
            "\"path\"");
    }
    if (j.contains("radius") && !j.contains("rect")) c.fail("\"radius\" belongs to a \"rect\"");

    std::vector<Shape::Command> out;
    if (const json* v = field(j, "rect")) {
        const auto r = numbers(c, *v, "rect", 4);
        if (r[2] < 0 || r[3] < 0) c.fail("\"rect\" has a negative size (" + shown(*v) + ")");
        Shape::Command cmd = base;
        cmd.kind = Kind::Rect;
        cmd.box = {r[0], r[1], r[2], r[3]};
        if (const json* rad = field(j, "radius")) {
            cmd.radius = nonNegative(c, *rad, "radius");
            // A radius of 0 stays a plain Rect; only a positive one changes the kind.
            if (cmd.radius > 0) cmd.kind = Kind::RoundRect;
        }
        out.push_back(cmd);
    } else if (const json* v = field(j, "circle")) {
        const auto r = numbers(c, *v, "circle", 3);
        if (r[2] < 0) c.fail("\"circle\" has a negative radius (" + shown(*v) + ")");
        Shape::Command cmd = base;
        cmd.kind = Kind::Circle;
        // A circle is written as centre and radius but stored as its bounding box: [10, 20, 5]
        // becomes the box 5, 15, 10, 10.
        cmd.box = {r[0] - r[2], r[1] - r[2], 2 * r[2], 2 * r[2]};
        out.push_back(cmd);
    } else if (const json* v = field(j, "ellipse")) {
        const auto r = numbers(c, *v, "ellipse", 4);
        if (r[2] < 0 || r[3] < 0) c.fail("\"ellipse\" has a negative size (" + shown(*v) + ")");
        Shape::Command cmd = base;
        cmd.kind = Kind::Ellipse;
        // Unlike a circle, an ellipse is already written as its box: left, top, width and height.
        cmd.box = {r[0], r[1], r[2], r[3]};
        out.push_back(cmd);
    } else {
        std::vector<std::vector<Point>> outlines;
        if (const json* poly = field(j, "polygon")) {
            if (!poly->is_array() || poly->size() < 3) {
                c.fail("\"polygon\" must be a list of at least three [x, y] points");
            }
            std::vector<Point> pts;
            for (const json& p : *poly) {
                const auto xy = numbers(c, p, "polygon", 2);
                pts.push_back({xy[0], xy[1]});
            }
            outlines.push_back(std::move(pts));
        } else {
            // The only geometry left is "path", so at() finds it.
            const std::string d = string(c, j.at("path"), "path");
            try {
                for (PathContour& contour : flattenPath(d)) {
                    // Contours of fewer than three points enclose nothing and are dropped without
                    // a message. Only when none is left is the path refused, so a stray line
                    // beside a real outline does no harm.
                    if (contour.points.size() >= 3) outlines.push_back(std::move(contour.points));
                }
            } catch (const PathError& e) {
                c.fail(std::string("\"path\": ") + e.what());
            }
            if (outlines.empty())
                c.fail("\"path\" encloses no area (it needs three points or more)");
        }
        // Each outline becomes a Polygon command of its own, with its own bounding box. The box is
        // measured before the points are moved into the command, as pts is left empty of use after
        // that.
        for (auto& pts : outlines) {
            BoundsBuilder bb;
            for (const Point& p : pts) bb.add(p);
            Shape::Command cmd = base;
            cmd.kind = Kind::Polygon;
            cmd.box = bb.rect();
            cmd.points = std::move(pts);
            out.push_back(std::move(cmd));
        }
    }
    return out;
}

// The transform and visibility fields shared by a child's own state and its keys.
void readState(const Ctx& c, const json& j, Keyframe& k) {
    // Sets only the fields that are given; the others keep what k held before. For a child's own
    // state that is the full set of defaults from readPlacement, and for a later key it is
    // whatever a fresh Keyframe holds.
    if (const json* v = field(j, "x")) k.x = number(c, *v, "x");
    if (const json* v = field(j, "y")) k.y = number(c, *v, "y");
    // Read before scaleX and scaleY so that either can override one axis: {"scale": 2, "scaleY":
    // 3} gives 2 and 3. Negative values pass.
    if (const json* v = field(j, "scale")) k.scaleX = k.scaleY = number(c, *v, "scale");
    if (const json* v = field(j, "scaleX")) k.scaleX = number(c, *v, "scaleX");
    if (const json* v = field(j, "scaleY")) k.scaleY = number(c, *v, "scaleY");
    if (const json* v = field(j, "rotation")) k.rotation = number(c, *v, "rotation");
    if (const json* v = field(j, "alpha")) k.alpha = unitInterval(c, *v, "alpha");
    if (const json* v = field(j, "visible")) k.visible = boolean(c, *v, "visible");
    if (const json* v = field(j, "tween")) k.tween = boolean(c, *v, "tween");
}

// "child 3 \"rope\"" or "child 3 (symbol Rope)", from the JSON of a placement.
std::string childLabel(const json& j, std::size_t index) {
    // Works on JSON that has not been checked yet, since the label is needed for the messages of
    // the check itself. Values of the wrong type are therefore passed over and not reported here.
    // A name wins over what is placed: index 2 with only a drawing "a.svg" gives "child 3 (drawing
    // a.svg)".
    std::string label = "child " + std::to_string(index + 1);
    if (!j.is_object()) return label;
    if (const json* n = field(j, "name"); n && n->is_string())
        return label + " " + inQuotes(n->get<std::string>());
    for (const char* kind : {"symbol", "drawing"}) {
        if (const json* v = field(j, kind); v && v->is_string()) {
            return label + " (" + kind + " " + v->get<std::string>() + ")";
        }
    }
    for (const char* kind : {"shape", "shapes", "text"}) {
        if (j.contains(kind)) return label + " (" + kind + ")";
    }
    return label;
}

// The same label from a parsed placement.
std::string childLabel(const Placement& p, std::size_t index) {
    // Used by finish, when the JSON is gone. It knows fewer kinds, which is enough there because
    // only placements of symbols are reported.
    std::string label = "child " + std::to_string(index + 1);
    if (!p.name.empty()) return label + " " + inQuotes(p.name);
    if (p.kind == Placement::Kind::Symbol) return label + " (symbol " + p.symbol + ")";
    return label;
}

// ---------------------------------------------------------------------------
// The reader of one library

class ArtworkReader {
  public:
    ArtworkReader(std::shared_ptr<const Files> files, fs::path drawings, fs::path texts)
        : files_(std::move(files)),
          drawingsDir_(std::move(drawings)),
          textsDir_(std::move(texts)) {}

    // Must run before the first readTimeline, because readText looks each id up in the tables as
    // it goes.
    void loadTexts();
    void readTimeline(const fs::path& file);
    // Call it once, after the last file: it moves the library out of the reader, which has nothing
    // left to give afterwards.
    std::shared_ptr<const Library> finish(const std::string& where, bool needStage);

  private:
    // A placement as far as it can be read without knowing how many frames its symbol has.
    // readSymbol completes it: it settles the span, sorts and appends the later keys and builds
    // the motion. The context is kept so that faults found then still name the child.
    struct Pending {
        Placement p;
        Ctx c;
        // False when the child gives neither "frames" nor "frame"; it then lasts as long as the
        // whole symbol.
        bool hasSpan = false;
        std::vector<Keyframe> later;  // keys after the first, as written
        // Empty when the motion names no frames of its own and so takes the child's whole span.
        // Whether there is a motion at all is told by motionPoints.
        std::optional<std::pair<int, int>> motionFrames;
        std::vector<Point> motionPoints;
        bool orient = false;
    };

    StageDef readStage(const Ctx& c, const json& j);
    SymbolDef readSymbol(const Ctx& c, const json& j);
    Pending readPlacement(const Ctx& c, const json& j);
    json expandTextSets(const Ctx& c, const json& children);
    json expandTapAreas(const Ctx& c, const json& children);
    TextSpec readText(const Ctx& c, const json& j);
    std::shared_ptr<const DrawingAsset> drawing(const Ctx& c, const std::string& id);
    // Only for messages: it names the main table, such as "texts/en.json", though the entries may
    // be spread over several part files.
    std::string tableName(const std::string& lang) const {
        return (textsDir_.filename() / (lang + ".json")).generic_string();
    }

    Library lib_;
    std::shared_ptr<const Files> files_;
    fs::path drawingsDir_;
    fs::path textsDir_;
    // The files that gave the stage and the root. An empty string means not given yet, so these
    // serve both to refuse a second one and to name the first in that message.
    std::string stageFile_;
    std::string rootFile_;
};

void ArtworkReader::loadTexts() {
    const auto names = files_->list(textsDir_);
    // Having no text folder is not an error here. Artwork with only literal texts loads without
    // one, and a text with an id then fails in readText, which names the missing table.
    if (!names) return;
    for (const fs::path& file : jsonFiles(textsDir_, *names)) {
        const Ctx c{file.string(), "", ""};
        // "fr.json", or "fr.story1.json" for a part of the French table.
        const std::string stem = file.stem().string();
        // Everything up to the first dot is the language: the stem "fr.story1" gives "fr", and a
        // stem without a dot is used whole.
        const std::string lang = stem.substr(0, stem.find('.'));
        if (!knownLanguage(lang)) {
            c.fail("no language is called " + inQuotes(lang) + " (the text tables are " +
                   languageList() + ")");
        }
        const json j = parseJson(readWholeFile(*files_, file, c), c);
        if (!j.is_object()) c.fail("a text table must be a JSON object of \"id\": \"text\"");
        // Creates the table even when the file holds no texts, so the language then counts as
        // present and a lookup reports a missing text, not a missing table.
        auto& table = lib_.texts[lang];
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (!it->is_string()) c.fail("text " + inQuotes(it.key()) + " must be a string");
            // All parts of a language share one table, so this catches an id given in two files; a
            // repeat inside one file has already been refused by parseJson.
            if (!table.emplace(it.key(), it->get<std::string>()).second)
                c.fail("text " + inQuotes(it.key()) + " is given twice in the " + lang + " tables");
        }
    }
}

void ArtworkReader::readTimeline(const fs::path& file) {
    const Ctx fc{file.string(), "", ""};
    const json top = parseJson(readWholeFile(*files_, file, fc), fc);
    if (!top.is_object()) fc.fail("a timeline file must be a JSON object");
    checkFields(fc, top, {"stage", "root", "symbols"}, "a timeline file");

    if (const json* s = field(top, "stage")) {
        // There is one stage and one root for all files together, whichever file gives them. A
        // second one is refused even if it says the same.
        if (!stageFile_.empty())
            fc.fail("a second stage (the stage is given in " + stageFile_ + ")");
        lib_.stage = readStage(fc.in("stage"), *s);
        stageFile_ = fc.file;
    }
    if (const json* r = field(top, "root")) {
        const std::string root = string(fc, *r, "root");
        if (!rootFile_.empty()) {
            fc.fail("a second root " + inQuotes(root) + " (the root " + inQuotes(lib_.root) +
                    " is named in " + rootFile_ + ")");
        }
        lib_.root = root;
        rootFile_ = fc.file;
    }
    if (const json* syms = field(top, "symbols")) {
        requireObject(fc, *syms, "\"symbols\"");
        for (auto it = syms->begin(); it != syms->end(); ++it) {
            const Ctx sc{fc.file, it.key(), ""};
            // An empty name has to be refused because Ctx takes an empty symbol to mean a fault of
            // the whole file.
            if (it.key().empty()) fc.fail("a symbol has an empty name");
            // Symbol names are shared by all files. The symbols made from text sets and tap areas
            // are in the same map, so a written name that equals one of theirs is refused as well.
            if (const auto found = lib_.symbols.find(it.key()); found != lib_.symbols.end()) {
                sc.fail("defined twice (also in " + found->second->file + ")");
            }
            // readSymbol may add generated symbols to the same map while it runs. The symbol
            // itself is only entered once it has been read completely. The symbols it places need
            // not exist yet; finish checks them.
            lib_.symbols.emplace(it.key(), std::make_shared<const SymbolDef>(readSymbol(sc, *it)));
        }
    }
}

StageDef ArtworkReader::readStage(const Ctx& c, const json& j) {
    requireObject(c, j, "the stage");
    checkFields(c, j, {"width", "height", "fps", "background"}, "the stage");
    StageDef s;
    // Leaves the default of StageDef when the field is absent. The limits are tested on the
    // double, before the cast, so a huge number cannot reach an int.
    auto size = [&](const char* name, int& out) {
        const json* v = field(j, name);
        if (!v) return;
        const double d = number(c, *v, name);
        if (d != std::floor(d) || d < 1 || d > 100000) {
            c.fail(inQuotes(name) + " must be a whole number of pixels, at least 1, not " +
                   shown(*v));
        }
        out = static_cast<int>(d);
    };
    size("width", s.width);
    size("height", s.height);
    if (const json* v = field(j, "fps")) {
        s.fps = number(c, *v, "fps");
        if (s.fps <= 0 || s.fps > 1000)
            c.fail("\"fps\" must lie above 0 and at most 1000, not " + shown(*v));
    }
    if (const json* v = field(j, "background")) s.background = colour(c, *v, "background");
    return s;
}

// Works in two passes. The first reads labels, stops and children and notes the highest frame that
// they use; from that, or from "frames", comes the length. The second fits each placement into
// that length, and only then are the masks checked and the placements moved into the result.
SymbolDef ArtworkReader::readSymbol(const Ctx& c, const json& j) {
    requireObject(c, j, "a symbol");
    checkFields(c, j, {"class", "frames", "labels", "stops", "children"}, "a symbol");
    SymbolDef def;
    // Must equal the name under which the symbol is stored: finish marks symbols as visited by the
    // stored name in one place and by def.name in another.
    def.name = c.symbol;
    def.file = c.file;
    if (const json* v = field(j, "class")) def.className = string(c, *v, "class");

    std::optional<int> frames;
    if (const json* v = field(j, "frames")) {
        if (!v->is_number() || v->get<double>() != std::floor(v->get<double>()) ||
            v->get<double>() < 1 || v->get<double>() > kMaxFrame) {
            c.fail("\"frames\" must be a whole number of frames, at least 1, not " + shown(*v));
        }
        frames = v->get<int>();
    }

    // The highest frame mentioned so far, at least 1, so a symbol without any frames of its own
    // still has one. With a label on 10, a stop on 12 and a key on 30, the length becomes 30.
    int used = 1;
    if (const json* v = field(j, "labels")) {
        requireObject(c, *v, "\"labels\"");
        // The labels turned round, from frame to name, only to find two labels on one frame.
        std::map<int, std::string> byFrame;
        for (auto it = v->begin(); it != v->end(); ++it) {
            if (it.key().empty()) c.fail("a label has an empty name");
            const int f = frameNumber(c, *it, "label " + inQuotes(it.key()));
            if (const auto other = byFrame.find(f); other != byFrame.end()) {
                c.fail("labels " + inQuotes(other->second) + " and " + inQuotes(it.key()) +
                       " are both on frame " + std::to_string(f));
            }
            byFrame.emplace(f, it.key());
            def.labels[it.key()] = f;
            used = std::max(used, f);
        }
    }
    if (const json* v = field(j, "stops")) {
        if (!v->is_array()) c.fail("\"stops\" must be a list of frame numbers");
        for (const json& s : *v) {
            const int f = frameNumber(c, s, "a stop");
            def.stops.insert(f);
            used = std::max(used, f);
        }
    }

    std::vector<Pending> pending;
    if (const json* given = field(j, "children")) {
        if (!given->is_array()) c.fail("\"children\" must be a list of placements");
        // Both shorthands are rewritten into ordinary children before anything is read, so
        // readPlacement does not know them. What is neither passes through both steps unchanged
        // and in order, and the generated children take the place of the one they replace.
        const json expanded = expandTapAreas(c, expandTextSets(c, *given));
        const json* v = &expanded;
        for (std::size_t i = 0; i < v->size(); ++i) {
            pending.push_back(readPlacement(c.in(childLabel((*v)[i], i)), (*v)[i]));
            const Pending& p = pending.back();
            if (p.hasSpan) used = std::max(used, p.p.to);
            for (const Keyframe& k : p.later) used = std::max(used, k.frame);
            if (p.motionFrames) used = std::max(used, p.motionFrames->second);
        }
    }

    // A given length wins even if it is longer than anything uses. If it is shorter, the label,
    // stop or child that runs past it is reported below, and nothing is cut off.
    def.totalFrames = frames.value_or(used);
    const std::string past = " past the symbol's " + std::to_string(def.totalFrames) + " frames";
    for (const auto& [label, f] : def.labels) {
        if (f > def.totalFrames) {
            c.fail("label " + inQuotes(label) + " is on frame " + std::to_string(f) + "," + past);
        }
    }
    for (const int f : def.stops) {
        if (f > def.totalFrames) c.fail("a stop is on frame " + std::to_string(f) + "," + past);
    }

    for (Pending& pend : pending) {
        Placement& p = pend.p;
        const Ctx& pc = pend.c;
        // A child without a span of its own gets the final length, which is why this cannot be
        // settled while the children are being read.
        if (!pend.hasSpan) {
            p.from = 1;
            p.to = def.totalFrames;
        } else if (p.to > def.totalFrames) {
            pc.fail("its frames " + std::to_string(p.from) + "-" + std::to_string(p.to) + " run" +
                    past);
        }
        const std::string span = std::to_string(p.from) + "-" + std::to_string(p.to);

        // Keys may be written in any order. Sorting puts those on the same frame side by side, so
        // comparing each with the one before it is enough to find a pair.
        std::stable_sort(pend.later.begin(), pend.later.end(),
                         [](const Keyframe& a, const Keyframe& b) { return a.frame < b.frame; });
        for (std::size_t k = 0; k < pend.later.size(); ++k) {
            const int f = pend.later[k].frame;
            // The first frame is excluded because the child's own state already is the key there.
            // For a span of 5-20, keys may lie on 6 to 20.
            if (f <= p.from || f > p.to) {
                pc.fail("a key on frame " + std::to_string(f) +
                        " lies outside the frames after its first (" + span + ")");
            }
            if (k > 0 && pend.later[k - 1].frame == f) {
                pc.fail("two keys on frame " + std::to_string(f));
            }
        }
        // The child's own state now gets its frame. As the later keys are sorted and all lie after
        // it, keys ends up strictly ascending.
        p.keys.front().frame = p.from;
        p.keys.insert(p.keys.end(), pend.later.begin(), pend.later.end());

        if (!pend.motionPoints.empty()) {
            MotionPath m;
            // The motion may cover part of the span but not reach outside it: in a span of 5-20,
            // 8-12 is accepted and 3-12 is refused.
            const auto [mf, mt] = pend.motionFrames.value_or(std::pair{p.from, p.to});
            if (mf < p.from || mt > p.to) {
                pc.fail("its motion's frames " + std::to_string(mf) + "-" + std::to_string(mt) +
                        " lie outside its frames " + span);
            }
            m.from = mf;
            m.to = mt;
            m.points = std::move(pend.motionPoints);
            m.orient = pend.orient;
            p.motion = std::move(m);
        }
    }

    // Done after all children are read, as a mask may be named by a child that stands before it. A
    // child cannot be its own mask, hence the test against i.
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const Placement& p = pending[i].p;
        if (p.mask.empty()) continue;
        bool found = false;
        for (std::size_t k = 0; k < pending.size() && !found; ++k) {
            found = k != i && pending[k].p.name == p.mask;
        }
        if (!found) pending[i].c.fail("its mask " + inQuotes(p.mask) + " names no sibling");
    }

    // This moves the placements out of pending, so it has to follow the mask check, which still
    // compares their names.
    for (Pending& pend : pending) def.placements.push_back(std::move(pend.p));
    return def;
}

// A text set is one text in the eight languages: it stands for eight
// children named base + FR, EN, DE, ES, IT, JA, KO, ZH, each a clip of the
// set's texts in its language, one text per frame, stopped on every frame.
json ArtworkReader::expandTextSets(const Ctx& c, const json& children) {
    // Used together with kLanguages, position by position: suffix k names the clip whose texts are
    // in language k.
    static constexpr std::array<std::string_view, 8> kSuffixes = {"FR", "EN", "DE", "ES",
                                                                  "IT", "JA", "KO", "ZH"};
    json out = json::array();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const json& child = children[i];
        const json* set = child.is_object() ? field(child, "textSet") : nullptr;
        if (!set) {
            out.push_back(child);
            continue;
        }
        const Ctx sc = c.in("child " + std::to_string(i + 1) + " (text set)");
        requireObject(sc, *set, "\"textSet\"");
        checkFields(sc, *set, {"base", "ids", "w", "h", "size", "color", "bold", "align", "font"},
                    "a text set");
        const json* base = field(*set, "base");
        const json* ids = field(*set, "ids");
        if (!base || !ids) sc.fail("a text set needs \"base\" (the clips' name) and \"ids\"");
        const std::string name = string(sc, *base, "base");
        if (!ids->is_array() || ids->empty())
            sc.fail("\"ids\" must be a list of text ids, one per frame");
        for (std::size_t k = 0; k < kSuffixes.size(); ++k) {
            const std::string suffix(kSuffixes[k]);
            // The owner's name and a slash keep generated symbols of different owners apart: base
            // "title" in the symbol Page gives "Page/titleFR".
            const std::string symbol = c.symbol + "/" + name + suffix;
            // Built as JSON and passed through readSymbol, so the generated symbol meets the same
            // checks as a written one; an id missing in one of the languages is reported there.
            // Two ids give two frames, stops on 1 and 2, and one text on each.
            json def = {
                {"frames", ids->size()}, {"stops", json::array()}, {"children", json::array()}};
            for (std::size_t f = 0; f < ids->size(); ++f) {
                // The format fields are carried over by copying the whole set. "base" and "ids"
                // must go, because readText refuses fields it does not know.
                json text = *set;
                text.erase("base");
                text.erase("ids");
                text["id"] = (*ids)[f];
                text["lang"] = std::string(kLanguages[k]);
                def["stops"].push_back(f + 1);
                def["children"].push_back({{"text", text}, {"frame", f + 1}});
            }
            const Ctx gc{c.file, symbol, ""};
            if (lib_.symbols.contains(symbol)) gc.fail("defined twice");
            lib_.symbols.emplace(symbol, std::make_shared<const SymbolDef>(readSymbol(gc, def)));
            // Everything else the child gives, such as its place or its frames, is repeated for
            // all eight, so they lie on top of one another. Only the name and the symbol differ.
            json placement = child;
            placement.erase("textSet");
            placement["name"] = name + suffix;
            placement["symbol"] = symbol;
            out.push_back(std::move(placement));
        }
    }
    return out;
}

// A tap area is a box (x, y, w, h) in the coordinates of the symbol that
// places it: a clip of its own holding one rectangle that takes touches and
// draws nothing, at 1:1 scale, so it is neither rasterised nor stretched.
json ArtworkReader::expandTapAreas(const Ctx& c, const json& children) {
    json out = json::array();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const json& child = children[i];
        const json* box = child.is_object() ? field(child, "tapArea") : nullptr;
        if (!box) {
            out.push_back(child);
            continue;
        }
        const Ctx tc = c.in("child " + std::to_string(i + 1) + " (tap area)");
        if (!box->is_array() || box->size() != 4)
            tc.fail("\"tapArea\" must be [x, y, w, h], not " + shown(*box));
        // Place and size come from the box alone. The x and y set below would overwrite given
        // ones, and a scale or rotation would break the 1:1 box.
        for (const char* k : {"x", "y", "scale", "scaleX", "scaleY", "rotation", "symbol"})
            if (child.contains(k))
                tc.fail("a tap area gives its place and size in \"tapArea\", not " + inQuotes(k));
        const double x = number(tc, (*box)[0], "its x");
        const double y = number(tc, (*box)[1], "its y");
        const double w = number(tc, (*box)[2], "its width");
        const double h = number(tc, (*box)[3], "its height");
        // Written as a negated comparison so that zero and negative sizes are refused by the same
        // test.
        if (!(w > 0) || !(h > 0)) tc.fail("a tap area needs a width and a height above 0");
        // The number is the position in the list being read, so several tap areas of one symbol
        // get different names even when they have none of their own.
        const std::string symbol = c.symbol + "/tapArea" + std::to_string(i + 1);
        // The rectangle starts at 0, 0 and the placement carries the offset: [10, 20, 100, 50]
        // becomes a rectangle of 100 by 50 in a clip placed at x 10, y 20. The alpha of 0 makes
        // the fill invisible.
        const json def = {
            {"children",
             json::array(
                 {{{"shape", {{"rect", {0, 0, w, h}}, {"fill", "#ffffff"}, {"fillAlpha", 0}}}}})}};
        const Ctx gc{c.file, symbol, ""};
        if (lib_.symbols.contains(symbol)) gc.fail("defined twice");
        lib_.symbols.emplace(symbol, std::make_shared<const SymbolDef>(readSymbol(gc, def)));
        json placement = child;
        placement.erase("tapArea");
        placement["symbol"] = symbol;
        placement["x"] = x;
        placement["y"] = y;
        out.push_back(std::move(placement));
    }
    return out;
}

// Reads one child into a Pending and checks all that can be judged from the child alone. Whatever
// depends on the symbol's length or on its siblings is left to readSymbol.
ArtworkReader::Pending ArtworkReader::readPlacement(const Ctx& c, const json& j) {
    requireObject(c, j, "a child");
    checkFields(
        c, j,
        {"name",  "symbol", "drawing", "shape",  "shapes", "text",         "frames", "frame",
         "x",     "y",      "scaleX",  "scaleY", "scale",  "rotation",     "alpha",  "visible",
         "tween", "keys",   "motion",  "color",  "shadow", "mouseEnabled", "mask"},
        "a child");
    Pending pend;
    pend.c = c;
    Placement& p = pend.p;

    // Collected first so that the chain of branches below can take the first match and treat text
    // as the remaining case, and so that the message can name two that clash.
    std::vector<std::string> kinds;
    for (const char* k : {"symbol", "drawing", "shape", "shapes", "text"}) {
        if (j.contains(k)) kinds.emplace_back(k);
    }
    if (kinds.empty()) {
        c.fail(
            "it places nothing: give one of \"symbol\", \"drawing\", \"shape\", \"shapes\" or "
            "\"text\"");
    }
    if (kinds.size() > 1) {
        c.fail("it gives both " + inQuotes(kinds[0]) + " and " + inQuotes(kinds[1]) +
               "; a child places one thing");
    }

    if (const json* v = field(j, "name")) p.name = string(c, *v, "name");
    if (const json* v = field(j, "symbol")) {
        p.kind = Placement::Kind::Symbol;
        p.symbol = string(c, *v, "symbol");
    } else if (const json* v = field(j, "drawing")) {
        p.kind = Placement::Kind::Drawing;
        p.drawing = drawing(c, string(c, *v, "drawing"));
    } else if (const json* v = field(j, "shape")) {
        p.kind = Placement::Kind::Shape;
        p.shape = readShape(c.in("shape"), *v);
    } else if (const json* v = field(j, "shapes")) {
        p.kind = Placement::Kind::Shape;
        if (!v->is_array() || v->empty()) c.fail("\"shapes\" must be a list of shapes");
        // The commands of all shapes go into one list in the order written. A path with several
        // outlines adds more than one, so positions in p.shape need not match those in "shapes".
        for (std::size_t i = 0; i < v->size(); ++i) {
            auto cmds = readShape(c.in("shape " + std::to_string(i + 1)), (*v)[i]);
            p.shape.insert(p.shape.end(), cmds.begin(), cmds.end());
        }
    } else {
        p.kind = Placement::Kind::Text;
        p.text = readText(c.in("text"), j.at("text"));
    }

    if (j.contains("frames") && j.contains("frame"))
        c.fail("give \"frames\" or \"frame\", not both");
    if (const json* v = field(j, "frames")) {
        if (!v->is_array() || v->size() != 2) {
            c.fail("\"frames\" must be [first, last], not " + shown(*v));
        }
        p.from = frameNumber(c, (*v)[0], "its first frame");
        p.to = frameNumber(c, (*v)[1], "its last frame");
        if (p.to < p.from) c.fail("its frames " + shown(*v) + " run backwards");
        pend.hasSpan = true;
    } else if (const json* f = field(j, "frame")) {
        // A single frame is a span that starts and ends on it: "frame": 7 is the same as "frames":
        // [7, 7].
        p.from = p.to = frameNumber(c, *f, "\"frame\"");
        pend.hasSpan = true;
    }

    // The child's own state is its first keyframe, complete.
    Keyframe first;
    // Every field gets a value here so that the first key is complete before the given fields are
    // laid over it. Its frame is still open and is set by readSymbol.
    first.x = 0;
    first.y = 0;
    first.scaleX = 1;
    first.scaleY = 1;
    first.rotation = 0;
    first.alpha = 1;
    first.visible = true;
    readState(c, j, first);
    p.keys.push_back(first);

    if (const json* v = field(j, "keys")) {
        if (!v->is_array()) c.fail("\"keys\" must be a list of keyframes");
        for (std::size_t i = 0; i < v->size(); ++i) {
            const Ctx kc = c.in("key " + std::to_string(i + 1));
            const json& kj = (*v)[i];
            requireObject(kc, kj, "a key");
            checkFields(kc, kj,
                        {"frame", "x", "y", "scaleX", "scaleY", "scale", "rotation", "alpha",
                         "visible", "tween"},
                        "a key");
            const json* f = field(kj, "frame");
            if (!f) kc.fail("a key needs its \"frame\"");
            Keyframe k;
            k.frame = frameNumber(kc, *f, "the key");
            readState(kc, kj, k);
            // Kept in the written order and without a look at the span; sorting and the range
            // check wait until the span is certain.
            pend.later.push_back(k);
        }
    }

    if (const json* v = field(j, "motion")) {
        const Ctx mc = c.in("motion");
        requireObject(mc, *v, "\"motion\"");
        checkFields(mc, *v, {"path", "frames", "orient"}, "a motion");
        const json* path = field(*v, "path");
        if (!path) mc.fail("a motion needs its \"path\"");
        try {
            for (const PathContour& contour : flattenPath(string(mc, *path, "path"))) {
                // All contours are joined into one line of points, so a path with several parts is
                // followed from the end of one to the start of the next.
                pend.motionPoints.insert(pend.motionPoints.end(), contour.points.begin(),
                                         contour.points.end());
                // A closed contour does not repeat its first point, so it is added to bring the
                // motion back to its start: a closed triangle gives four points.
                if (contour.closed) pend.motionPoints.push_back(contour.points.front());
            }
        } catch (const PathError& e) {
            mc.fail(std::string("\"path\": ") + e.what());
        }
        if (const json* f = field(*v, "frames")) {
            if (!f->is_array() || f->size() != 2) {
                mc.fail("\"frames\" must be [first, last], not " + shown(*f));
            }
            const int from = frameNumber(mc, (*f)[0], "its first frame");
            const int to = frameNumber(mc, (*f)[1], "its last frame");
            if (to < from) mc.fail("its frames " + shown(*f) + " run backwards");
            pend.motionFrames = std::pair{from, to};
        }
        if (const json* o = field(*v, "orient")) pend.orient = boolean(mc, *o, "orient");
    }

    if (const json* v = field(j, "color")) p.color = readColorTransform(c, *v);
    if (const json* v = field(j, "shadow")) {
        // A single shadow may be written without a list; several are kept in the order given.
        if (v->is_array()) {
            for (const json& s : *v) p.filters.push_back(readShadow(c.in("shadow"), s));
        } else {
            p.filters.push_back(readShadow(c.in("shadow"), *v));
        }
    }
    if (const json* v = field(j, "mouseEnabled")) p.mouseEnabled = boolean(c, *v, "mouseEnabled");
    if (const json* v = field(j, "mask")) p.mask = string(c, *v, "mask");
    return pend;
}

TextSpec ArtworkReader::readText(const Ctx& c, const json& j) {
    requireObject(c, j, "\"text\"");
    checkFields(c, j, {"id", "lang", "literal", "w", "h", "size", "color", "bold", "align", "font"},
                "a text");
    TextSpec t;
    const json* id = field(j, "id");
    const json* literal = field(j, "literal");
    // True both when neither is given and when both are, so one test refuses the two cases.
    if ((id != nullptr) == (literal != nullptr)) {
        c.fail("a text needs either \"id\" (an entry of the text tables) or \"literal\"");
    }
    if (const json* v = field(j, "lang")) {
        t.lang = string(c, *v, "lang");
        if (!knownLanguage(t.lang)) {
            c.fail("no language is called " + inQuotes(t.lang) + " (the languages are " +
                   languageList() + ")");
        }
    }
    if (literal) {
        t.literal = string(c, *literal, "literal", true);
    } else {
        t.id = string(c, *id, "id");
        // Without a language the text follows the reader's choice and falls
        // back to English, so English must have it.
        const std::string lang = t.lang.empty() ? "en" : t.lang;
        // A text with a language of its own is looked up only in that table, one without only in
        // the English table. Gaps in the other languages are therefore not reported for texts that
        // follow the reader's choice.
        const auto table = lib_.texts.find(lang);
        if (table == lib_.texts.end()) {
            c.fail("text " + inQuotes(t.id) + " needs the text table " + tableName(lang) +
                   ", which is missing");
        }
        if (!table->second.contains(t.id)) {
            c.fail("text " + inQuotes(t.id) + " is missing in " + tableName(lang));
        }
    }
    if (const json* v = field(j, "w")) t.width = nonNegative(c, *v, "w");
    if (const json* v = field(j, "h")) t.height = nonNegative(c, *v, "h");
    if (const json* v = field(j, "size")) {
        t.format.size = number(c, *v, "size");
        if (t.format.size <= 0) c.fail("\"size\" must be above 0, not " + shown(*v));
    }
    if (const json* v = field(j, "color")) t.format.color = colour(c, *v, "color");
    if (const json* v = field(j, "bold")) t.format.bold = boolean(c, *v, "bold");
    if (const json* v = field(j, "font")) t.format.font = string(c, *v, "font", true);
    if (const json* v = field(j, "align")) {
        const std::string a = string(c, *v, "align");
        if (a == "left")
            t.format.align = TextFormat::Align::Left;
        else if (a == "centre" || a == "center")
            t.format.align = TextFormat::Align::Centre;
        else if (a == "right")
            t.format.align = TextFormat::Align::Right;
        else
            c.fail("\"align\" must be \"left\", \"centre\" or \"right\", not " + shown(*v));
    }
    return t;
}

std::shared_ptr<const DrawingAsset> ArtworkReader::drawing(const Ctx& c, const std::string& id) {
    // Placements that name the same drawing share one asset, and its file is read for its size
    // only the first time. The key is the id as written, so "a.svg" and "./a.svg" count as two
    // drawings.
    if (const auto it = lib_.drawings.find(id); it != lib_.drawings.end()) return it->second;
    const fs::path rel(id);
    // Compares whole path components, so "a/../b.svg" is refused while a name such as "a..b.svg"
    // is not.
    const bool escapes =
        std::any_of(rel.begin(), rel.end(), [](const fs::path& part) { return part == ".."; });
    // Must come before the path is joined to the folder: joining an absolute path would replace
    // the folder instead of extending it.
    if (rel.is_absolute() || rel.has_root_name() || escapes) {
        c.fail("drawing " + inQuotes(id) + " must be a path inside the drawings folder");
    }
    std::string ext = rel.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (ext != ".svg") c.fail("drawing " + inQuotes(id) + " is not an SVG file");

    const fs::path file = (drawingsDir_ / rel).lexically_normal();
    // Asked separately so that a misspelt id is reported as a drawing not found, with the path
    // that was tried.
    if (!files_->size(file)) {
        c.fail("drawing " + inQuotes(id) + " not found (no file " + file.string() + ")");
    }
    const Ctx dc = c.in("drawing " + inQuotes(id));
    std::string why;
    // Only the width and height are kept from the contents. The asset also holds the path and the
    // file source, so that the drawing can be read later from the same place.
    const auto size = readSvgSize(readWholeFile(*files_, file, dc), &why);
    if (!size) dc.fail("cannot read its size: " + why);
    auto asset = std::make_shared<const DrawingAsset>(
        DrawingAsset{id, file.string(), size->width, size->height, files_});
    lib_.drawings.emplace(id, asset);
    return asset;
}

// Checks what can only be judged when all files are read: the root, the stage, the symbols placed
// and whether any contains itself. The order matters, since the search for loops follows names
// without testing whether they exist.
std::shared_ptr<const Library> ArtworkReader::finish(const std::string& where, bool needStage) {
    const Ctx lc{where, "", ""};
    if (lib_.root.empty()) lc.fail("no root symbol (one timeline file names it in \"root\")");
    if (!lib_.find(lib_.root)) {
        Ctx{rootFile_, "", ""}.fail("the root symbol " + inQuotes(lib_.root) + " is not defined");
    }
    // A single packaged file may do without a stage, so loadLibraryFile passes false.
    if (needStage && stageFile_.empty())
        lc.fail("no stage (one timeline file gives it in \"stage\")");

    for (const auto& [name, def] : lib_.symbols) {
        for (std::size_t i = 0; i < def->placements.size(); ++i) {
            const Placement& p = def->placements[i];
            if (p.kind == Placement::Kind::Symbol && !lib_.find(p.symbol)) {
                Ctx{def->file, name, childLabel(p, i)}.fail("it places the unknown symbol " +
                                                            inQuotes(p.symbol));
            }
        }
    }

    // A symbol that contains itself would make clips without end. Depth
    // first, without recursion, so that long chains of symbols are safe.
    enum class Mark { Open, Done };
    // A symbol without a mark has not been reached yet. Open means that it lies on the path being
    // followed, and Done that everything below it has been checked, so a symbol placed in many
    // spots is walked only once.
    std::map<std::string, Mark> marks;
    for (const auto& [name, def] : lib_.symbols) {
        if (marks.contains(name)) continue;
        // Each entry holds a symbol and the number of its next placement to look at, which is what
        // a recursive call would keep in its locals.
        std::vector<std::pair<const SymbolDef*, std::size_t>> stack{{def.get(), 0}};
        marks[name] = Mark::Open;
        while (!stack.empty()) {
            const SymbolDef* d = stack.back().first;
            // The counter is advanced before anything is pushed, because push_back may move the
            // entries and a reference to this one would no longer hold.
            const std::size_t i = stack.back().second++;
            if (i == d->placements.size()) {
                marks[d->name] = Mark::Done;
                stack.pop_back();
                continue;
            }
            const Placement& p = d->placements[i];
            if (p.kind != Placement::Kind::Symbol) continue;
            const auto mark = marks.find(p.symbol);
            if (mark == marks.end()) {
                marks[p.symbol] = Mark::Open;
                stack.push_back({lib_.find(p.symbol), 0});
            } else if (mark->second == Mark::Open) {
                // Meeting an Open symbol closes a loop. If A places B, B places C and C places B,
                // the stack is A, B, C; the chain starts at B, reads "B > C > B", and the fault is
                // put on B, as A is not part of the loop.
                std::string chain;
                bool inCycle = false;
                const SymbolDef* head = nullptr;
                for (const auto& [s, unused] : stack) {
                    if (s->name == p.symbol) {
                        inCycle = true;
                        head = s;
                    }
                    if (inCycle) chain += s->name + " > ";
                }
                Ctx{head->file, head->name, ""}.fail("it contains itself (" + chain + p.symbol +
                                                     ")");
            }
        }
    }
    // The library is moved, not copied, so this comes after all checks. From here on it is shared
    // as const.
    return std::make_shared<const Library>(std::move(lib_));
}

}  // namespace

// ---------------------------------------------------------------------------
// Loading

std::shared_ptr<const Library> loadLibrary(const std::filesystem::path& folder,
                                           std::shared_ptr<const Files> source) {
    // Replaced before its first use, so the folder listing, the reader and the drawings all go
    // through the same source.
    if (!source) source = diskFiles();
    const auto names = source->list(folder);
    if (!names) throw ArtworkError(folder.string() + ": no artwork folder");
    ArtworkReader reader(source, folder / "drawings", folder / "texts");
    // Texts before timelines, since each text id is checked as its placement is read.
    reader.loadTexts();
    const std::vector<fs::path> files = jsonFiles(folder, *names);
    if (files.empty()) throw ArtworkError(folder.string() + ": no timeline files (*.json)");
    for (const fs::path& f : files) reader.readTimeline(f);
    return reader.finish(folder.string(), true);
}

std::shared_ptr<const Library> loadLibraryFile(const std::filesystem::path& file,
                                               std::shared_ptr<const Files> source) {
    // Unlike loadLibrary, this reads the named file alone, so the symbols it places must be
    // defined in it. The "drawings" and "texts" folders are looked for beside it.
    if (!source) source = diskFiles();
    const fs::path dir = file.parent_path();
    ArtworkReader reader(std::move(source), dir / "drawings", dir / "texts");
    reader.loadTexts();
    reader.readTimeline(file);
    return reader.finish(file.string(), false);
}

std::vector<std::string> unusedTexts(const Library& lib) {
    // Collected by id alone, whatever language the text asks for: an id shown only in French is
    // not reported for the other tables either. Texts from text sets count too, as their generated
    // symbols are in the library.
    std::set<std::string> shown;
    for (const auto& [name, def] : lib.symbols)
        for (const Placement& p : def->placements)
            if (p.kind == Placement::Kind::Text && !p.text.id.empty()) shown.insert(p.text.id);
    // Grouped by id so that an id unused in several languages gives one line and not one per
    // table; the map also puts the lines in id order.
    std::map<std::string, std::vector<std::string>> unused;  // id -> languages
    for (const auto& [lang, table] : lib.texts)
        for (const auto& [id, text] : table)
            if (!shown.contains(id)) unused[id].push_back(lang);
    std::vector<std::string> out;
    for (const auto& [id, langs] : unused) {
        std::string line = "texts: " + id + " (";
        for (std::size_t i = 0; i < langs.size(); ++i) line += (i ? ", " : "") + langs[i];
        out.push_back(line + ") is shown by no text");
    }
    return out;
}

}  // namespace rt
