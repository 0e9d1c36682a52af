// Tests of the artwork loader: timeline files, drawings, text tables, class
// checks, keyframe and motion state, and the objects made from placements.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "runtime/artwork.h"
#include "runtime/path_parse.h"
#include "runtime/player.h"
#include "runtime/svg_size.h"

namespace fs = std::filesystem;
using namespace rt;

namespace {

// FIXTURE_DIR has to be a string that the build defines. The tests only read below this folder,
// from artwork and Balloon; what they write goes into a TempDir.
const fs::path kFixture = FIXTURE_DIR;

// A folder of its own under the system's temporary folder, removed at the end.
class TempDir {
  public:
    // The folder name joins the process id, the running test's name and the caller's name, so that
    // test processes side by side, or two folders in one test, do not collide. The test's name
    // comes from GoogleTest, which gives null outside a running test, so a TempDir may only be
    // made inside one.
    explicit TempDir(const std::string& name) {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        std::string test = info->name();
        // A name such as MessageNamesFileSymbolAndFault/no_root would otherwise make a nested
        // folder, and the destructor would remove only the inner part of it.
        std::replace(test.begin(), test.end(), '/', '_');  // parameterised tests
        path_ = fs::temp_directory_path() /
                ("fumbo_artwork_" + std::to_string(::getpid()) + "_" + test + "_" + name);
        // Process ids come round again, and stray files from a run that crashed would be loaded
        // along with the test's own.
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempDir() {
        // With an error_code, remove_all reports a failure instead of throwing it. A destructor is
        // noexcept, so an exception leaving it would end the whole test program; a folder that
        // cannot be removed is simply left behind.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Two copies would own one folder, and the first to go would delete it under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return path_; }
    // Creates the parent folders first, as ofstream does not, so rel may be nested like
    // "texts/en.json". The temporary stream closes at the end of its statement, so the text is in
    // the file before the caller loads it. Writing a path again replaces its content, which
    // several tests use to load a changed page.json from the same folder.
    fs::path write(const std::string& rel, const std::string& text) const {
        const fs::path p = path_ / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

  private:
    fs::path path_;
};

// A timeline file with a stage and the root "Page", around the given symbols.
std::string page(const std::string& symbols) {
    // The symbols text is pasted in as it stands, so it must be a JSON object itself: {"Page": {}}
    // gives a page with nothing on it. Cases about the stage or the root write their file out in
    // full instead.
    return R"({"stage": {}, "root": "Page", "symbols": )" + symbols + "}";
}

// Turns the outcome of a load into text. An existing folder goes to loadLibrary and any other
// path, even one that does not exist, to loadLibraryFile. Only ArtworkError is caught, so an
// exception of another type escapes and fails the test.
std::string loadError(const fs::path& folderOrFile) {
    try {
        if (fs::is_directory(folderOrFile))
            loadLibrary(folderOrFile);
        else
            loadLibraryFile(folderOrFile);
    } catch (const ArtworkError& e) {
        return e.what();
    }
    // A marker of its own, so that a load that should have failed but succeeded matches no
    // expected message and is plain to see in the test's output.
    return "(loaded without error)";
}

// Returns a reference into def, so the library that owns def must outlive it. A name that is not
// there throws, which fails the test with a message where a null pointer would crash it. If a name
// occurs twice, the first placement wins.
const Placement& placementNamed(const SymbolDef& def, const std::string& name) {
    for (const Placement& p : def.placements)
        if (p.name == name) return p;
    throw std::runtime_error("no placement " + name + " in " + def.name);
}

// ---------------------------------------------------------------------------

struct BrokenCase {
    // Becomes part of the GoogleTest name as well as of the folder name, so it may hold only
    // letters, digits and underscores and must be unique in the table.
    const char* name;
    // Relative path and content of each file. They are written after the common drawings and text
    // tables, so a case can add to those or replace one.
    std::vector<std::pair<std::string, std::string>> files;
    const char* file;    // file the message must start with; "" for the folder
    const char* symbol;  // symbol it must name next; "" for a file-level fault
    const char* what;    // what it must say
};

class ArtworkBroken : public testing::TestWithParam<BrokenCase> {};

// Loads a folder with one fault in it and checks two things: how the message begins, and that it
// tells the fault somewhere. For cycle_indirect it must begin with the path of page.json and ":
// symbol B: ", and contain "it contains itself (B > C > B)".
TEST_P(ArtworkBroken, MessageNamesFileSymbolAndFault) {
    const BrokenCase& c = GetParam();
    TempDir dir(c.name);
    // Every case has a good drawing, a drawing without a readable size, and
    // English and French text tables.
    dir.write("drawings/ok.svg", R"(<svg width="10" height="10"></svg>)");
    dir.write("drawings/pct.svg", R"(<svg width="50%" height="50%"></svg>)");
    dir.write("texts/en.json", R"({"hi": "Hello"})");
    dir.write("texts/fr.json", R"({"hi": "Salut"})");
    for (const auto& [rel, text] : c.files) dir.write(rel, text);

    const std::string message = loadError(dir.path());
    // Faults that belong to no single file, such as no_root and no_stage, are reported against the
    // folder. Joining an empty name to the folder would add a trailing separator and spoil the
    // prefix, hence the choice.
    std::string prefix = (std::string(c.file).empty() ? dir.path() : dir.path() / c.file).string();
    prefix += ": ";
    if (*c.symbol) prefix += std::string("symbol ") + c.symbol + ": ";
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // starts-with test.
    EXPECT_EQ(message.rfind(prefix, 0), 0u)
        << "message: " << message << "\nexpected prefix: " << prefix;
    EXPECT_NE(message.find(c.what), std::string::npos) << "message: " << message;
}

// Each row holds the files, where the fault must be reported and a fragment of the message, so the
// loader's wording and this table have to change together. The symbol named is the one that holds
// the fault, which need not be the root: in cycle_indirect it is B, not Page. In number_overflow,
// 1e400 is beyond the range of a double. In deep_nesting, 100000 arrays inside each other are
// valid JSON, and must still end in an ordinary message rather than in an exhausted stack.
const BrokenCase kBrokenCases[] = {
    // Files
    {"malformed_json",
     {{"page.json", R"({"root": "Page", "symbols": {)"}},
     "page.json",
     "",
     "not valid JSON: [json.exception.parse_error"},
    {"number_overflow",
     {{"page.json", page(R"({"Page": {"frames": 1e400}})")}},
     "page.json",
     "",
     "not valid JSON"},
    {"not_an_object", {{"page.json", "[1, 2]"}}, "page.json", "", "must be a JSON object"},
    {"unknown_top_field",
     {{"page.json", R"({"stage": {}, "root": "Page", "symbol": {}})"}},
     "page.json",
     "",
     R"(unknown field "symbol" in a timeline file (did you mean "symbols"?))"},
    {"no_root",
     {{"page.json", R"({"stage": {}, "symbols": {"Page": {}}})"}},
     "",
     "",
     "no root symbol"},
    {"root_undefined",
     {{"page.json", R"({"stage": {}, "root": "Nope", "symbols": {}})"}},
     "page.json",
     "",
     R"(the root symbol "Nope" is not defined)"},
    {"two_roots",
     {{"a.json", page(R"({"Page": {}})")},
      {"b.json", R"({"root": "Other", "symbols": {"Other": {}}})"}},
     "b.json",
     "",
     R"(a second root "Other")"},
    {"two_stages",
     {{"a.json", page(R"({"Page": {}})")}, {"b.json", R"({"stage": {"fps": 24}})"}},
     "b.json",
     "",
     "a second stage"},
    {"no_stage",
     {{"page.json", R"({"root": "Page", "symbols": {"Page": {}}})"}},
     "",
     "",
     "no stage"},
    {"bad_stage_size",
     {{"page.json", R"({"stage": {"width": -1280}, "root": "Page"})"}},
     "page.json",
     "",
     "stage: \"width\" must be a whole number of pixels"},
    {"bad_text_table",
     {{"texts/de.json", R"({"hi": 3})"}, {"page.json", page(R"({"Page": {}})")}},
     "texts/de.json",
     "",
     R"(text "hi" must be a string)"},
    {"unknown_language",
     {{"texts/pt.json", R"({})"}, {"page.json", page(R"({"Page": {}})")}},
     "texts/pt.json",
     "",
     R"(no language is called "pt")"},

    // Symbols
    {"defined_twice_in_two_files",
     {{"a.json", page(R"({"Page": {}})")}, {"b.json", R"({"symbols": {"Page": {"frames": 2}}})"}},
     "b.json",
     "Page",
     "defined twice (also in "},
    {"defined_twice_in_one_file",
     {{"page.json", page(R"({"Page": {}, "Page": {"frames": 2}})")}},
     "page.json",
     "Page",
     "defined twice in this file"},
    {"unknown_symbol_field",
     {{"page.json", page(R"({"Page": {"childern": []}})")}},
     "page.json",
     "Page",
     R"(unknown field "childern" in a symbol (did you mean "children"?))"},
    {"label_past_frames",
     {{"page.json", page(R"({"Page": {"frames": 5, "labels": {"end": 9}}})")}},
     "page.json",
     "Page",
     R"(label "end" is on frame 9, past the symbol's 5 frames)"},
    {"label_below_one",
     {{"page.json", page(R"({"Page": {"labels": {"zero": 0}}})")}},
     "page.json",
     "Page",
     R"(label "zero" is on frame 0, below 1)"},
    {"two_labels_on_a_frame",
     {{"page.json", page(R"({"Page": {"labels": {"a": 3, "b": 3}}})")}},
     "page.json",
     "Page",
     R"(labels "a" and "b" are both on frame 3)"},
    {"stop_past_frames",
     {{"page.json", page(R"({"Page": {"frames": 5, "stops": [7]}})")}},
     "page.json",
     "Page",
     "a stop is on frame 7, past the symbol's 5 frames"},
    {"frames_zero",
     {{"page.json", page(R"({"Page": {"frames": 0}})")}},
     "page.json",
     "Page",
     R"("frames" must be a whole number of frames, at least 1, not 0)"},
    {"cycle_direct",
     {{"page.json", page(R"({"Page": {"children": [{"symbol": "Page"}]}})")}},
     "page.json",
     "Page",
     "it contains itself (Page > Page)"},
    {"cycle_indirect",
     {{"page.json", page(R"({"Page": {"children": [{"symbol": "B"}]},
                             "B": {"children": [{"symbol": "C"}]},
                             "C": {"children": [{"drawing": "ok.svg"}, {"symbol": "B"}]}})")}},
     "page.json",
     "B",
     "it contains itself (B > C > B)"},

    // Children
    {"unknown_child_symbol",
     {{"page.json", page(R"({"Page": {"children": [{"name": "a", "symbol": "Ghost"}]}})")}},
     "page.json",
     "Page",
     R"(child 1 "a": it places the unknown symbol "Ghost")"},
    {"missing_drawing",
     {{"page.json", page(R"({"Page": {"children": [{"drawing": "props/missing.svg"}]}})")}},
     "page.json",
     "Page",
     R"(child 1 (drawing props/missing.svg): drawing "props/missing.svg" not found)"},
    {"unreadable_svg_size",
     {{"page.json", page(R"({"Page": {"children": [{"drawing": "pct.svg"}]}})")}},
     "page.json",
     "Page",
     R"(drawing "pct.svg": cannot read its size: no width and height in px)"},
    {"drawing_outside_folder",
     {{"page.json", page(R"({"Page": {"children": [{"drawing": "../ok.svg"}]}})")}},
     "page.json",
     "Page",
     "must be a path inside the drawings folder"},
    {"text_missing_in_table",
     {{"page.json", page(R"({"Page": {"children": [{"text": {"id": "bye", "lang": "fr"}}]}})")}},
     "page.json",
     "Page",
     R"(child 1 (text), text: text "bye" is missing in texts/fr.json)"},
    {"text_without_lang_missing_in_english",
     {{"page.json", page(R"({"Page": {"children": [{"text": {"id": "bye"}}]}})")}},
     "page.json",
     "Page",
     R"(text "bye" is missing in texts/en.json)"},
    {"text_table_missing",
     {{"page.json", page(R"({"Page": {"children": [{"text": {"id": "hi", "lang": "de"}}]}})")}},
     "page.json",
     "Page",
     "needs the text table texts/de.json, which is missing"},
    {"span_past_frames",
     {{"page.json",
       page(
           R"({"Page": {"frames": 5, "children": [{"name": "a", "shape": {"rect": [0, 0, 1, 1]}, "frames": [2, 8]}]}})")}},
     "page.json",
     "Page",
     R"(child 1 "a": its frames 2-8 run past the symbol's 5 frames)"},
    {"span_below_one",
     {{"page.json", page(R"({"Page": {"children": [{"drawing": "ok.svg", "frame": 0}]}})")}},
     "page.json",
     "Page",
     R"("frame" is on frame 0, below 1)"},
    {"span_backwards",
     {{"page.json", page(R"({"Page": {"children": [{"drawing": "ok.svg", "frames": [5, 2]}]}})")}},
     "page.json",
     "Page",
     "its frames [5,2] run backwards"},
    {"key_outside_span",
     {{"page.json",
       page(
           R"({"Page": {"children": [{"drawing": "ok.svg", "frames": [3, 6], "keys": [{"frame": 8, "x": 1}]}]}})")}},
     "page.json",
     "Page",
     "a key on frame 8 lies outside the frames after its first (3-6)"},
    {"two_keys_on_a_frame",
     {{"page.json",
       page(
           R"({"Page": {"children": [{"drawing": "ok.svg", "keys": [{"frame": 4}, {"frame": 4}]}]}})")}},
     "page.json",
     "Page",
     "two keys on frame 4"},
    {"motion_outside_span",
     {{"page.json",
       page(
           R"({"Page": {"frames": 9, "children": [{"drawing": "ok.svg", "frames": [2, 5], "motion": {"path": "M 0 0 L 9 9", "frames": [1, 5]}}]}})")}},
     "page.json",
     "Page",
     "its motion's frames 1-5 lie outside its frames 2-5"},
    {"bad_motion_path",
     {{"page.json",
       page(
           R"({"Page": {"children": [{"drawing": "ok.svg", "motion": {"path": "M 0 0 X 5 5"}}]}})")}},
     "page.json",
     "Page",
     R"(motion: "path": unsupported command 'X')"},
    {"mask_names_no_sibling",
     {{"page.json",
       page(R"({"Page": {"children": [{"name": "a", "drawing": "ok.svg", "mask": "nobody"}]}})")}},
     "page.json",
     "Page",
     R"(child 1 "a": its mask "nobody" names no sibling)"},
    {"mask_names_itself",
     {{"page.json",
       page(R"({"Page": {"children": [{"name": "a", "drawing": "ok.svg", "mask": "a"}]}})")}},
     "page.json",
     "Page",
     R"(its mask "a" names no sibling)"},
    {"unknown_child_field",
     {{"page.json", page(R"({"Page": {"children": [{"drawing": "ok.svg", "rotaton": 4}]}})")}},
     "page.json",
     "Page",
     R"(unknown field "rotaton" in a child (did you mean "rotation"?))"},
    {"unknown_key_field",
     {{"page.json",
       page(
           R"({"Page": {"children": [{"drawing": "ok.svg", "keys": [{"frame": 2, "alhpa": 0}]}]}})")}},
     "page.json",
     "Page",
     R"(key 1: unknown field "alhpa" in a key)"},
    {"field_twice",
     {{"page.json",
       page(
           R"({"Page": {"children": [{"drawing": "ok.svg"}, {"drawing": "ok.svg", "x": 1, "x": 2}]}})")}},
     "page.json",
     "Page",
     R"(child 2: field "x" appears twice)"},
    {"places_two_things",
     {{"page.json", page(R"({"Page": {"children": [{"symbol": "Page", "drawing": "ok.svg"}]}})")}},
     "page.json",
     "Page",
     R"(it gives both "symbol" and "drawing")"},
    {"places_nothing",
     {{"page.json", page(R"({"Page": {"children": [{"x": 3}]}})")}},
     "page.json",
     "Page",
     "child 1: it places nothing"},
    {"bad_colour_string",
     {{"page.json",
       page(R"({"Page": {"children": [{"shape": {"circle": [0, 0, 5], "fill": "red"}}]}})")}},
     "page.json",
     "Page",
     R"(child 1 (shape), shape: colour "fill" must be written "#rrggbb", not "red")"},
    {"short_colour",
     {{"page.json", page(R"({"Page": {"children": [{"drawing": "ok.svg", "color": "#12345"}]}})")}},
     "page.json",
     "Page",
     R"(colour "color" must be written "#rrggbb")"},
    {"negative_rect",
     {{"page.json", page(R"({"Page": {"children": [{"shape": {"rect": [0, 0, -5, 5]}}]}})")}},
     "page.json",
     "Page",
     R"("rect" has a negative size)"},
    {"negative_circle",
     {{"page.json",
       page(
           R"({"Page": {"children": [{"shapes": [{"circle": [0, 0, 5]}, {"circle": [0, 0, -1]}]}]}})")}},
     "page.json",
     "Page",
     R"(shape 2: "circle" has a negative radius)"},
    {"negative_text_size",
     {{"page.json", page(R"({"Page": {"children": [{"text": {"literal": "a", "w": -10}}]}})")}},
     "page.json",
     "Page",
     R"("w" is negative)"},
    {"alpha_out_of_range",
     {{"page.json", page(R"({"Page": {"children": [{"drawing": "ok.svg", "alpha": 2}]}})")}},
     "page.json",
     "Page",
     R"("alpha" must lie between 0 and 1)"},
    {"wrong_type",
     {{"page.json", page(R"({"Page": {"children": [{"drawing": "ok.svg", "x": "10"}]}})")}},
     "page.json",
     "Page",
     R"("x" must be a number, not "10")"},
    {"deep_nesting",
     {{"page.json", std::string(100000, '[') + std::string(100000, ']')}},
     "page.json",
     "",
     "a timeline file must be a JSON object"},
};

// Makes one test of each row, so a failing case does not stop the others and can be run alone by
// its name.
INSTANTIATE_TEST_SUITE_P(Artwork, ArtworkBroken, testing::ValuesIn(kBrokenCases),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             // Without this the tests would be numbered; with it a case reads as
                             // Artwork/ArtworkBroken.MessageNamesFileSymbolAndFault/no_root and
                             // keeps its name when rows are added before it.
                             return std::string(info.param.name);
                         });

// The file is one byte over 64 MiB, 67108865 bytes in all. It holds nothing but zero bytes, which
// are not JSON either, so the words "is too large" show that the size was tested before the
// content was parsed.
TEST(ArtworkLoad, RefusesOversizedFileBeforeReading) {
    TempDir dir("big");
    // resize_file needs a file that exists, so an empty one is written first.
    const fs::path file = dir.write("page.json", "");
    fs::resize_file(file, 64ull * 1024 * 1024 + 1);  // sparse: no real 64 MB written
    const std::string message = loadError(dir.path());
    EXPECT_EQ(message.rfind(file.string() + ": ", 0), 0u) << message;
    EXPECT_NE(message.find("is too large"), std::string::npos) << message;
}

// Covers two things with one folder: text ids that no child shows, which are reported on request
// and do not fail the load, and the tapArea shorthand, which the loader expands into a symbol of
// its own.
TEST(ArtworkLoad, TapAreasAndTextsThatNoTextShows) {
    TempDir dir("tapAreaTexts");
    dir.write("page.json", page(R"({"Page": {"children": [
        {"name": "ACTbox", "tapArea": [40, 60, 300, 120], "visible": false},
        {"text": {"id": "shown", "w": 100, "h": 20}}]}})"));
    dir.write("texts/en.json", R"({"shown": "Hello", "forgotten": "Nobody shows me"})");
    dir.write("texts/fr.json", R"({"shown": "Bonjour", "forgotten": "Personne"})");
    const auto lib = loadLibrary(dir.path());
    // There is one message for each id, not for each table: "forgotten" stands in two languages
    // and gives a single entry that lists both.
    EXPECT_EQ(unusedTexts(*lib),
              std::vector<std::string>{"texts: forgotten (en, fr) is shown by no text"});
    // The tap area is a clip of its own at its box's corner, holding one
    // rectangle of the box's size at 1:1, which draws nothing.
    const Placement& area = placementNamed(*lib->find("Page"), "ACTbox");
    ASSERT_EQ(area.kind, Placement::Kind::Symbol);
    ASSERT_FALSE(area.keys.empty());
    // The four numbers are split between two objects. From [40, 60, 300, 120], the corner 40, 60
    // goes to the placement's first keyframe, along with the visibility, and the size 300 by 120
    // goes to the rectangle inside.
    EXPECT_EQ(area.keys.front().x, 40.0);
    EXPECT_EQ(area.keys.front().y, 60.0);
    EXPECT_EQ(area.keys.front().visible, false);
    // The placement holds only the name of the generated symbol, so finding it here also shows
    // that it was entered in the library. The null test comes first, because && stops before
    // placements is read.
    const SymbolDef* inner = lib->find(area.symbol);
    ASSERT_TRUE(inner && inner->placements.size() == 1);
    ASSERT_EQ(inner->placements[0].shape.size(), 1u);
    const Shape::Command& rect = inner->placements[0].shape[0];
    EXPECT_EQ(rect.box.width, 300);
    EXPECT_EQ(rect.box.height, 120);
    EXPECT_EQ(rect.fillAlpha, 0);
    // A box of the wrong size, or a scale besides it, is refused.
    dir.write("page.json", page(R"({"Page": {"children": [{"tapArea": [1, 2, 3]}]}})"));
    // The rewritten page shows no text at all, so both ids are now unused; that is no error, and
    // the message comes from the tap area alone.
    EXPECT_NE(loadError(dir.path()).find("must be [x, y, w, h]"), std::string::npos);
    dir.write("page.json",
              page(R"({"Page": {"children": [{"tapArea": [1, 2, 3, 4], "scale": 2}]}})"));
    EXPECT_NE(loadError(dir.path()).find("not \"scale\""), std::string::npos);
}

// The first check compares the whole message, since a fault of the file as a whole has no symbol
// to name. Nothing.json is not on disk, so loadError passes it on as a file and the loader itself
// has to report it.
TEST(ArtworkLoad, SingleFileFaultsNameTheFile) {
    TempDir dir("single");
    const fs::path file = dir.write("Asset.json", R"({"symbols": {"Asset": {}}})");
    EXPECT_EQ(loadError(file),
              file.string() + ": no root symbol (one timeline file names it in \"root\")");
    EXPECT_NE(loadError(dir.path() / "Nothing.json").find("Nothing.json: cannot read"),
              std::string::npos);
}

// ---------------------------------------------------------------------------

TEST(ArtworkLoad, FixtureLibrary) {
    // Compares the loaded fixture with what its timeline files say, field by field, so an edit to
    // main.json or props.json has to be followed here.
    const auto lib = loadLibrary(kFixture / "artwork");
    EXPECT_EQ(lib->stage.width, 1280);
    EXPECT_EQ(lib->stage.height, 800);
    EXPECT_EQ(lib->stage.fps, 30);
    EXPECT_EQ(lib->stage.background, 0xfffaf0u);
    EXPECT_EQ(lib->root, "MainTimeline");
    std::vector<std::string> names;
    for (const auto& [name, def] : lib->symbols) names.push_back(name);
    // The symbols of both timeline files end up in one collection that runs in order of name, so
    // Button from props.json comes before MainTimeline from main.json.
    EXPECT_EQ(names, (std::vector<std::string>{"Button", "Eye", "Fumbo", "MainTimeline", "Star"}));

    const SymbolDef& main = *lib->find("MainTimeline");
    EXPECT_EQ(main.totalFrames, 20);
    EXPECT_EQ(main.file, (kFixture / "artwork" / "main.json").string());
    EXPECT_EQ(main.labels, (std::map<std::string, int>{{"start", 1}, {"middle", 10}, {"end", 20}}));
    EXPECT_EQ(main.stops, std::set<int>{20});
    // An ASSERT, because the next line indexes the list and must not run when it is shorter.
    ASSERT_EQ(main.placements.size(), 8u);
    EXPECT_EQ(main.placements[0].name, "sky");  // back to front, as written

    // Unspanned children live on every frame; keys follow the child's own state.
    const Placement& fumbo = placementNamed(main, "fumbo");
    EXPECT_EQ(fumbo.kind, Placement::Kind::Symbol);
    EXPECT_EQ(fumbo.symbol, "Fumbo");
    EXPECT_EQ(fumbo.from, 1);
    EXPECT_EQ(fumbo.to, 20);
    ASSERT_EQ(fumbo.keys.size(), 3u);
    EXPECT_EQ(fumbo.keys[0].frame, 1);
    EXPECT_EQ(fumbo.keys[0].x, 100);
    EXPECT_TRUE(fumbo.keys[0].tween);
    EXPECT_EQ(fumbo.keys[1].frame, 10);
    EXPECT_EQ(fumbo.keys[1].alpha, 0.5);
    // A value that a key leaves out is stored as absent, not as 0. That lets the child keep its
    // own y while x and alpha move, which KeyframesTweenWhereAsked checks on the same placement.
    EXPECT_FALSE(fumbo.keys[1].y.has_value());
    EXPECT_EQ(fumbo.keys[2].visible, false);
    EXPECT_TRUE(fumbo.animated());

    const Placement& star = placementNamed(main, "star");
    EXPECT_EQ(star.from, 5);
    EXPECT_EQ(star.to, 15);
    ASSERT_TRUE(star.motion.has_value());
    EXPECT_EQ(star.motion->from, 5);  // the motion spans the child's frames
    EXPECT_EQ(star.motion->to, 15);
    EXPECT_EQ(star.motion->points, (std::vector<Point>{{100, 100}, {300, 100}}));

    const Placement& title = placementNamed(main, "title");
    EXPECT_EQ(title.kind, Placement::Kind::Text);
    EXPECT_EQ(title.text.id, "title");
    EXPECT_EQ(title.text.lang, "");
    EXPECT_EQ(title.text.width, 600);
    EXPECT_EQ(title.text.format.size, 40);
    EXPECT_EQ(title.text.format.color, 0x222222u);
    EXPECT_TRUE(title.text.format.bold);
    EXPECT_EQ(title.text.format.align, TextFormat::Align::Centre);

    EXPECT_EQ(placementNamed(main, "lit").mask, "spot");
    // A child on a single frame is a span whose two ends meet.
    EXPECT_EQ(placementNamed(main, "button").from, 20);
    EXPECT_EQ(placementNamed(main, "button").to, 20);
    EXPECT_FALSE(placementNamed(main, "sky").animated());

    // A symbol's frame count defaults to the last frame it uses.
    const SymbolDef& fumboDef = *lib->find("Fumbo");
    EXPECT_EQ(fumboDef.className, "TestFumbo");
    EXPECT_EQ(fumboDef.totalFrames, 2);
    EXPECT_EQ(lib->find("Eye")->totalFrames, 1);
    // Looking up an unknown symbol gives null and leaves the choice to the caller, whereas
    // instantiate throws for the same name.
    EXPECT_EQ(lib->find("Nobody"), nullptr);

    const SymbolDef& button = *lib->find("Button");
    EXPECT_EQ(button.file, (kFixture / "artwork" / "props.json").string());
    const Placement& face = placementNamed(button, "face");
    ASSERT_EQ(face.shape.size(), 1u);
    EXPECT_EQ(face.shape[0].kind, Shape::Command::Kind::RoundRect);
    EXPECT_EQ(face.shape[0].box, (Rect{0, 0, 120, 80}));
    EXPECT_EQ(face.shape[0].radius, 12);
    EXPECT_EQ(face.shape[0].fill, 0x4a90d9u);
    EXPECT_EQ(face.shape[0].stroke, 0x1d4f91u);
    EXPECT_EQ(face.shape[0].strokeWidth, 3);
    ASSERT_EQ(face.filters.size(), 1u);
    EXPECT_EQ(face.filters[0].blurX, 6);
    EXPECT_EQ(face.filters[0].blurY, 6);
    EXPECT_EQ(face.filters[0].alpha, 0.4);
    EXPECT_FALSE(placementNamed(button, "label").mouseEnabled);
    EXPECT_EQ(placementNamed(button, "label").text.literal, "OK");
}

TEST(ArtworkLoad, DrawingsAreSharedAndSized) {
    const auto lib = loadLibrary(kFixture / "artwork");
    // Of the five drawings, the four below stand for the different ways in which an SVG can give
    // its size.
    ASSERT_EQ(lib->drawings.size(), 5u);
    struct Expect {
        const char* id;
        double w, h;
    };
    for (const Expect& e : {Expect{"backgrounds/sky.svg", 1280, 800},         // width and height
                            Expect{"characters/fumbo_normal.svg", 200, 240},  // viewBox only
                            Expect{"characters/fumbo_happy.svg", 200, 240},   // px beat the viewBox
                            Expect{"props/star.svg", 64, 64}}) {  // width, viewBox ratio
        ASSERT_TRUE(lib->drawings.contains(e.id)) << e.id;
        const DrawingAsset& a = *lib->drawings.at(e.id);
        EXPECT_EQ(a.id, e.id);
        EXPECT_EQ(a.width, e.w) << e.id;
        EXPECT_EQ(a.height, e.h) << e.id;
        // Only the expected side is normalised here, so the stored path must already be in that
        // form even if FIXTURE_DIR holds ".." parts.
        EXPECT_EQ(fs::path(a.path), (kFixture / "artwork" / "drawings" / e.id).lexically_normal());
    }
    const SymbolDef& main = *lib->find("MainTimeline");
    // Compares pointers, not contents: a placement that had loaded a copy of its own would fail,
    // however alike the two drawings were.
    EXPECT_EQ(placementNamed(main, "sky").drawing, lib->drawings.at("backgrounds/sky.svg"));
}

// A lookup tries the language asked for and then English. "only_en" is absent from the Korean
// table, "xx" has no table at all, and "no_such_text" is in neither of the two places, which must
// not throw.
TEST(ArtworkLoad, TextTablesFallBackToEnglish) {
    const auto lib = loadLibrary(kFixture / "artwork");
    EXPECT_EQ(lib->texts.size(), 8u);
    EXPECT_EQ(lib->text("ja", "hello"), "こんにちは");
    EXPECT_EQ(lib->text("zh-CN", "title"), "Fumbo的图画书");
    EXPECT_EQ(lib->text("fr", "title"), "Le livre de Fumbo");
    EXPECT_EQ(lib->text("ko", "only_en"), "Only in English");
    EXPECT_EQ(lib->text("xx", "hello"), "Hello");
    EXPECT_EQ(lib->text("fr", "no_such_text"), "");
}

// A single timeline file may do without a stage, while a folder without one is refused, as the
// case no_stage shows. The stage is compared with a default StageDef rather than with numbers, so
// the defaults can change without touching this test. Drawings are looked for in the drawings
// folder beside the file.
TEST(ArtworkLoad, SeparatelyPackagedAsset) {
    const auto lib = loadLibraryFile(kFixture / "Balloon" / "Balloon.json");
    EXPECT_EQ(lib->root, "Balloon");
    EXPECT_EQ(lib->stage.width, StageDef{}.width);  // no stage: the defaults
    EXPECT_EQ(lib->stage.fps, StageDef{}.fps);
    ASSERT_EQ(lib->symbols.size(), 1u);
    EXPECT_EQ(lib->find("Balloon")->totalFrames, 10);
    ASSERT_TRUE(lib->drawings.contains("balloon.svg"));
    const DrawingAsset& a = *lib->drawings.at("balloon.svg");
    EXPECT_EQ(a.width, 80);
    EXPECT_EQ(a.height, 120);
    EXPECT_EQ(fs::path(a.path),
              (kFixture / "Balloon" / "drawings" / "balloon.svg").lexically_normal());
}

// labelAt gives the label in force on a frame, which is the last one placed on or before it. With
// labels on 1, 5 and 12, frame 4 is still "intro", frame 5 begins "walk", frame 11 is the last of
// it, and 40 stays "end" because nothing limits the last label.
TEST(ArtworkLoad, SymbolLabels) {
    SymbolDef def;
    def.labels = {{"intro", 1}, {"walk", 5}, {"end", 12}};
    EXPECT_EQ(def.labelAt(1), "intro");
    EXPECT_EQ(def.labelAt(4), "intro");
    EXPECT_EQ(def.labelAt(5), "walk");
    EXPECT_EQ(def.labelAt(11), "walk");
    EXPECT_EQ(def.labelAt(40), "end");
    EXPECT_EQ(def.frameOf("walk"), 5);
    // An unknown label gives no frame at all, so a caller cannot mistake the answer for a frame
    // number.
    EXPECT_EQ(def.frameOf("run"), std::nullopt);
    // With the first label on frame 3, no label is in force yet on frame 2.
    def.labels = {{"late", 3}};
    EXPECT_EQ(def.labelAt(2), "");
}

// ---------------------------------------------------------------------------

ClassRegistry::Factory plainFactory() {
    // For tests in which only the needs registered beside the factory matter; the kind of clip it
    // would make is not looked at.
    return [](Player& p) { return std::make_shared<MovieClip>(p); };
}

// The last argument of add lists what a class needs from its symbol: children, labels and a least
// number of frames. A dot descends into a child, so "eye.pupil" is the pupil inside eye. Fumbo has
// exactly the 2 frames asked for, which tests the limit itself.
TEST(ArtworkClasses, FixtureMeetsWhatItsClassesNeed) {
    const auto lib = loadLibrary(kFixture / "artwork");
    ClassRegistry classes;
    classes.add("TestFumbo", plainFactory(), {{"eye", "eye.pupil"}, {"normal", "happy"}, 2});
    classes.add("TestButton", plainFactory(), {{"face", "label"}, {}, 1});
    EXPECT_EQ(checkClasses(*lib, classes), std::vector<std::string>{});
}

// All shortfalls are collected instead of stopping at the first. "eye" and "happy" are there and
// so give no message. The lists are compared whole, so order counts too: symbols by name, then
// children, labels and frames. For a nested child the message names the deepest parent that was
// found, "eye.pupil" for "eye.pupil.glint".
TEST(ArtworkClasses, OneMessagePerMissingThing) {
    const auto lib = loadLibrary(kFixture / "artwork");
    ClassRegistry classes;
    classes.add("TestFumbo", plainFactory(),
                {{"eye", "mouth", "eye.lid", "eye.pupil.glint"}, {"happy", "sad"}, 3});
    // TestButton is bound in the artwork but not registered.
    const std::string main = (kFixture / "artwork" / "main.json").string();
    // Each message starts with the file that defines its own symbol, and Button and Fumbo are in
    // different files.
    const std::string props = (kFixture / "artwork" / "props.json").string();
    const std::string fumbo = main + ": symbol Fumbo: class TestFumbo needs ";
    EXPECT_EQ(checkClasses(*lib, classes),
              (std::vector<std::string>{
                  props + ": symbol Button: class TestButton is not registered",
                  fumbo + "child \"mouth\", which is missing",
                  fumbo + "child \"eye.lid\"; \"eye\" has no child \"lid\"",
                  fumbo + "child \"eye.pupil.glint\"; \"eye.pupil\" has no child \"glint\"",
                  fumbo + "label \"sad\"",
                  fumbo + "3 frames; the symbol has 2",
              }));
}

// ---------------------------------------------------------------------------

TEST(ArtworkMotion, PointAtArcLength) {
    // at takes a fraction of the whole length, here 100 + 0 + 100 = 200. A quarter is 50 units,
    // halfway along the first leg; three quarters is 150 units, which is 50 down the last leg. The
    // point given twice makes a segment without length, which must neither cause a division by
    // zero nor disturb the direction.
    MotionPath m;
    m.points = {{0, 0}, {100, 0}, {100, 0}, {100, 100}};  // with a zero-length segment
    // None of the expected angles is -1, so an at that failed to write the angle would be noticed.
    double angle = -1;
    EXPECT_EQ(m.at(0, &angle), (Point{0, 0}));
    EXPECT_DOUBLE_EQ(angle, 0);
    EXPECT_EQ(m.at(0.25, &angle), (Point{50, 0}));
    EXPECT_DOUBLE_EQ(angle, 0);
    EXPECT_EQ(m.at(0.75, &angle), (Point{100, 50}));
    EXPECT_DOUBLE_EQ(angle, 90);
    EXPECT_EQ(m.at(1, &angle), (Point{100, 100}));
    EXPECT_DOUBLE_EQ(angle, 90);
    // Out of range clamps to the ends.
    EXPECT_EQ(m.at(-3), (Point{0, 0}));
    EXPECT_EQ(m.at(7, &angle), (Point{100, 100}));
    EXPECT_DOUBLE_EQ(angle, 90);

    // Angles follow a y axis that points down: 90 above was a path running down the page, and this
    // one, running left from 10 to 0, gives 180.
    MotionPath back;
    back.points = {{10, 10}, {0, 10}};
    EXPECT_EQ(back.at(0.5, &angle), (Point{5, 10}));
    EXPECT_DOUBLE_EQ(angle, 180);

    // Paths without any length: a single point is the answer for a fraction in the middle too, and
    // a path with no points gives the origin instead of reading an empty list.
    MotionPath still;
    still.points = {{7, 8}};
    EXPECT_EQ(still.at(0.5), (Point{7, 8}));
    EXPECT_EQ(MotionPath{}.at(0.5), (Point{0, 0}));
}

TEST(ArtworkMotion, FlattensPathCommands) {
    // Relative commands, H and V, implied lineto after a moveto, and Z.
    auto c = flattenPath("m 10 10 l 10 0 v 10 h -10 z M0,0 5,0 5-5");
    // An ASSERT, since both subpaths are indexed below.
    ASSERT_EQ(c.size(), 2u);
    // Starting at 10,10 the relative steps lead to 20,10, then 20,20, then 10,20. The z sets the
    // closed flag and does not add the start again as a fifth point.
    EXPECT_EQ(c[0].points, (std::vector<Point>{{10, 10}, {20, 10}, {20, 20}, {10, 20}}));
    EXPECT_TRUE(c[0].closed);
    // A minus sign is enough to begin a new number, so "5-5" is the pair 5, -5.
    EXPECT_EQ(c[1].points, (std::vector<Point>{{0, 0}, {5, 0}, {5, -5}}));
    EXPECT_FALSE(c[1].closed);

    // Numbers need no space between them: this reads as -5, -5 and then 10, 0.5, with an exponent
    // and with a decimal point that has no digit before it.
    EXPECT_EQ(flattenPath("M-5-5L1e1,.5")[0].points, (std::vector<Point>{{-5, -5}, {10, 0.5}}));
    // A relative lineto after Z starts from the closed subpath's start.
    EXPECT_EQ(flattenPath("M 1 1 L 5 1 Z l 0 3")[1].points, (std::vector<Point>{{1, 1}, {1, 4}}));

    // A symmetric cubic: ends exactly on its end point, passes its middle.
    const auto curve = flattenPath("M 0 0 C 100 0 100 100 200 100")[0].points;
    // Guards against a curve that was replaced by a straight line to its end, which would meet the
    // end point and the middle as well.
    ASSERT_GT(curve.size(), 8u);
    EXPECT_EQ(curve.back(), (Point{200, 100}));
    MotionPath m;
    m.points = curve;
    // By symmetry, half the length is reached at the curve's parameter 0.5. There x = (0 + 3 * 100
    // + 3 * 100 + 200) / 8 = 100 and y = (0 + 0 + 3 * 100 + 100) / 8 = 50.
    const Point mid = m.at(0.5);
    EXPECT_NEAR(mid.x, 100, 1e-6);
    EXPECT_NEAR(mid.y, 50, 1e-6);
    // Each chord is short, so the flattened curve stays close to the real one.
    for (std::size_t i = 1; i < curve.size(); ++i) {
        // The ends lie about 224 units apart, so chords of at most 5 mean that there are 45 of
        // them or more.
        EXPECT_LE(std::hypot(curve[i].x - curve[i - 1].x, curve[i].y - curve[i - 1].y), 5.0);
    }

    // A relative quadratic counts its control and end points from its start.
    const auto q = flattenPath("M 10 10 q 10 -10 20 0")[0].points;
    // Counted from 10,10, the control point is 20,0 and the end 30,10. If the end were counted
    // from the control point, it would land on 40,0.
    EXPECT_EQ(q.back(), (Point{30, 10}));
    for (const Point& p : q) EXPECT_LE(p.y, 10);
    // The top of the arc lies at y = (10 + 2 * 0 + 10) / 4 = 5. The tolerance is there because the
    // middle entry of the list need not sit exactly on the top.
    EXPECT_NEAR(q[q.size() / 2].y, 5, 0.5);
}

TEST(ArtworkMotion, RefusesBadPathData) {
    // In order: no commands, a line before any moveto, numbers without a command, a missing y, an
    // arc, which is not supported, a word in place of a number, numbers after Z, and a number too
    // large for a double. A nan or an infinity that got through would spread into every length
    // computed from it.
    for (const char* bad : {"", "L 1 2", "5 5", "M 0", "M 0 0 A 1 1 0 0 0 5 5", "M 0 0 L 1 nan",
                            "M 0 0 Z 4 4", "M 0 0 L 1 1e999"}) {
        EXPECT_THROW(flattenPath(bad), PathError) << bad;
    }
    // The second argument is a limit: this path comes to four points, and with 3 it is refused.
    // That keeps a long path from growing without bound.
    EXPECT_THROW(flattenPath("M 0 0 L 1 1 2 2 3 3", 3), PathError);
    try {
        flattenPath("M 0 0 L 4 4 Q");
        // Without this, a call that returned normally would skip the catch block and the test
        // would pass.
        FAIL() << "no error";
    } catch (const PathError& e) {
        // The string has 13 characters and positions count from 1, so 14 is the place just past
        // the Q, where the number was expected.
        EXPECT_STREQ(e.what(), "missing number at character 14");
    }
}

// ---------------------------------------------------------------------------

struct SvgCase {
    const char* svg;
    double w, h;  // 0: no size can be read
    // A fragment of the reason given for a failure. It is read only in rows whose w is 0, so rows
    // with a size leave it out.
    const char* why = "";
};

// A usable width and height count first. If only one is there, the other follows from the ratio of
// the viewBox: width 60 with a 30 by 15 box gives 60 * 15 / 30 = 30, and height 45 gives 45 * 30 /
// 15 = 90. If neither is usable, as with mm, the size of the viewBox is taken. The longest row
// shows that a byte order mark, a comment and a DOCTYPE before the root element are skipped.
TEST(ArtworkSvgSize, ReadsTheRootElement) {
    const SvgCase cases[] = {
        {R"(<svg width="120" height="80"/>)", 120, 80},
        {R"(<svg height='80px' width='120px'>)", 120, 80},
        {R"(<svg viewBox="0 0 300 150"></svg>)", 300, 150},
        {R"(<svg viewBox="-10,-10,40,20"></svg>)", 40, 20},
        {R"(<svg width="60" viewBox="0 0 30 15"></svg>)", 60, 30},
        {R"(<svg height="45" viewBox="0 0 30 15"></svg>)", 90, 45},
        {R"(<svg width="10mm" height="5mm" viewBox="0 0 100 50"></svg>)", 100, 50},
        {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- made by hand -->\n"
         "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" [ <!ENTITY a \"b\"> ]>\n"
         "<svg\n  xmlns=\"http://www.w3.org/2000/svg\"\n  width = \"33.5\"\theight=\"12\">",
         33.5, 12},
        {R"(<svg:svg xmlns:svg="http://www.w3.org/2000/svg" width="7" height="9"/>)", 7, 9},
        {R"(<svg width="50%" height="50%"></svg>)", 0, 0, "(width \"50%\")"},
        {R"(<svg></svg>)", 0, 0, "no width and height in px and no usable viewBox"},
        {R"(<svg width="0" height="10"></svg>)", 0, 0, "not positive"},
        {R"(<svg width="-4" height="10"></svg>)", 0, 0, "not positive"},
        {R"(<svg viewBox="0 0 0 10"></svg>)", 0, 0, "no usable viewBox"},
        {R"(<html width="10" height="10">)", 0, 0, "the root element is <html>, not <svg>"},
        {R"(<svg width="10" height="10)", 0, 0, "unterminated attribute"},
        {"<!-- never closed <svg width=\"1\" height=\"1\">", 0, 0, "unterminated XML prolog"},
        {"", 0, 0, "no root element"},
    };
    for (const SvgCase& c : cases) {
        // Made anew for each row, so a reason left by one case cannot satisfy the next.
        std::string why;
        const auto size = readSvgSize(c.svg, &why);
        if (c.w > 0) {
            // Stops the test here, leaving the remaining rows unchecked, because the size is
            // dereferenced next.
            ASSERT_TRUE(size.has_value()) << c.svg << ": " << why;
            EXPECT_DOUBLE_EQ(size->width, c.w) << c.svg;
            EXPECT_DOUBLE_EQ(size->height, c.h) << c.svg;
        } else {
            EXPECT_FALSE(size.has_value()) << c.svg;
            EXPECT_NE(why.find(c.why), std::string::npos) << c.svg << ": " << why;
        }
    }
}

// ---------------------------------------------------------------------------

class ArtworkPlayer : public testing::Test {
  protected:
    // The default argument makes this the default constructor as well, which ArtworkState needs
    // because GoogleTest builds its fixtures without arguments. ArtworkInstantiate hands in
    // classes of its own.
    explicit ArtworkPlayer(ClassRegistry classes = {})
        : lib(loadLibrary(kFixture / "artwork")),
          player(lib, std::move(classes), PlayerOptions{}) {}
    // Looks only among the children of MainTimeline. The reference points into lib, so it holds
    // for as long as the fixture does, and a name that is not there throws.
    const Placement& main(const std::string& name) const {
        return placementNamed(*lib->find("MainTimeline"), name);
    }
    // Must stay above player: members are built in the order of their declaration, and player is
    // given lib while it is being built.
    std::shared_ptr<const Library> lib;
    Player player;
};

// Registers no classes, since these tests apply states to plain shapes and never make a clip from
// a symbol.
class ArtworkState : public ArtworkPlayer {};

// The state of a frame is worked out from the placement alone, so the test can jump from 4 to 10
// to 13 without passing the frames between. A bare Shape will do although "fumbo" places a symbol,
// because only the placement's state is applied and no symbol is made.
TEST_F(ArtworkState, KeyframesTweenWhereAsked) {
    const auto held = std::make_shared<Shape>(player);
    Shape& obj = *held;
    const Placement& p = main("fumbo");  // x 100 -> 300, alpha 1 -> 0.5 over frames 1..10
    applyPlacementState(obj, p, 1);
    EXPECT_EQ(obj.x(), 100);
    EXPECT_EQ(obj.y(), 200);
    EXPECT_EQ(obj.alpha(), 1);
    applyPlacementState(obj, p, 4);
    // Frame 4 is 3 of the 9 steps from frame 1 to frame 10, a third of the way: x is about 166.67
    // and alpha about 0.83.
    EXPECT_DOUBLE_EQ(obj.x(), 100 + 200 * 3.0 / 9);
    EXPECT_DOUBLE_EQ(obj.alpha(), 1 - 0.5 * 3.0 / 9);
    EXPECT_EQ(obj.y(), 200);  // no key sets y: it keeps the child's own
    EXPECT_EQ(obj.scaleX(), 1);
    applyPlacementState(obj, p, 10);
    EXPECT_EQ(obj.x(), 300);
    EXPECT_EQ(obj.alpha(), 0.5);
    // The key on frame 10 does not tween: the state holds until the next key.
    applyPlacementState(obj, p, 13);
    EXPECT_EQ(obj.x(), 300);
    applyPlacementState(obj, p, 18);
    EXPECT_EQ(obj.x(), 300);  // the key on frame 15 only hides
    EXPECT_EQ(obj.alpha(), 0.5);
    EXPECT_FALSE(obj.scripted());  // artwork placement is not a script's doing
}

// Position is set anew on each frame, but visibility only on a frame whose key sets it, here 1 and
// 15. So a clip that code hides after frame 1 stays hidden on 5 and 14, and one that code shows
// after frame 15 stays shown on 16. Writing it on each frame would undo what the page's code did.
TEST_F(ArtworkState, VisibilityOnlyWhereTheArtworkSetsIt) {
    const auto held = std::make_shared<Shape>(player);
    Shape& obj = *held;
    const Placement& p = main("fumbo");  // shown at 1, hidden by the key on 15
    obj.setVisible(false);
    applyPlacementState(obj, p, 1);
    EXPECT_TRUE(obj.visible());
    obj.setVisible(false);  // code hides it
    applyPlacementState(obj, p, 5);
    EXPECT_FALSE(obj.visible());
    applyPlacementState(obj, p, 14);
    EXPECT_FALSE(obj.visible());
    // Shown first, so that the key on 15 has something to change; otherwise the check after it
    // would pass on the false left over from before.
    obj.setVisible(true);
    applyPlacementState(obj, p, 15);
    EXPECT_FALSE(obj.visible());
    obj.setVisible(true);
    applyPlacementState(obj, p, 16);
    EXPECT_TRUE(obj.visible());
}

TEST_F(ArtworkState, MotionOverridesKeysInsideItsFrames) {
    const auto held = std::make_shared<Shape>(player);
    Shape& obj = *held;
    const Placement& star = main("star");  // frames 5..15 along (100,100) -> (300,100)
    applyPlacementState(obj, star, 5);
    EXPECT_EQ(obj.x(), 100);
    applyPlacementState(obj, star, 10);
    // Frame 10 is (10 - 5) / (15 - 5), half of the motion, so x lies midway between 100 and 300.
    EXPECT_DOUBLE_EQ(obj.x(), 200);
    EXPECT_DOUBLE_EQ(obj.y(), 100);
    applyPlacementState(obj, star, 15);
    EXPECT_DOUBLE_EQ(obj.x(), 300);

    // A placement made by hand whose motion covers only frames 3 to 5 of its 1 to 10, so that a
    // frame before, one inside and one after the motion can be compared with the same key.
    Placement p;
    p.from = 1;
    p.to = 10;
    Keyframe first;
    first.x = 5;
    first.y = 6;
    first.rotation = 30;
    p.keys = {first};
    p.motion = MotionPath{.from = 3, .to = 5, .points = {{0, 0}, {0, 40}}, .orient = true};
    applyPlacementState(obj, p, 2);
    EXPECT_EQ(obj.x(), 5);
    EXPECT_EQ(obj.rotation(), 30);
    applyPlacementState(obj, p, 4);
    // Frame 4 is halfway from 3 to 5, so y is half of 40. While the motion runs it replaces the
    // key's x of 5 and y of 6, and with orient set its rotation of 30 as well.
    EXPECT_DOUBLE_EQ(obj.x(), 0);
    EXPECT_DOUBLE_EQ(obj.y(), 20);
    EXPECT_DOUBLE_EQ(obj.rotation(), 90);  // turned along the path, downwards
    applyPlacementState(obj, p, 7);        // after the motion, the keys place it again
    EXPECT_EQ(obj.x(), 5);
    EXPECT_EQ(obj.y(), 6);
    EXPECT_EQ(obj.rotation(), 30);
}

// ---------------------------------------------------------------------------

// A class that records what it saw when it arrived on frame 1.
class Recorder : public MovieClip {
  public:
    using MovieClip::MovieClip;
    std::string nameAtFrame1;
    // Differs from the x of 100 that the fixture gives, so a script that never ran cannot look
    // like one that read the right place.
    double xAtFrame1 = -1;
    bool ran = false;
    // Called by the factory once the clip exists, as the inherited constructors leave no place to
    // add the script. The lambda keeps a plain this, so it may only run while the recorder is
    // alive.
    void recordFrameOne() {
        addFrameScript(1, [this] {
            ran = true;
            nameAtFrame1 = name();
            xAtFrame1 = x();
        });
    }
};

// Registers TestFumbo alone. TestButton is left out on purpose, as
// UnknownClassMakesAPlainClipAndWarns depends on it. The frame script is added before the clip is
// handed over, so it is in place when the clip comes onto frame 1.
ClassRegistry recorderClasses() {
    ClassRegistry classes;
    classes.add("TestFumbo", [](Player& p) {
        auto r = std::make_shared<Recorder>(p);
        r->recordFrameOne();
        // Gives the lambda the base class pointer as its result, with ownership still shared. The
        // test gets the Recorder back with a dynamic cast.
        return std::static_pointer_cast<MovieClip>(r);
    });
    return classes;
}

class ArtworkInstantiate : public ArtworkPlayer {
  protected:
    ArtworkInstantiate() : ArtworkPlayer(recorderClasses()) {}
};

// Fixes the order in which a clip comes to life: its class makes it, then symbol, library, name
// and position are set, and only then does frame 1 run. A page's frame 1 script may therefore read
// its own name and place.
TEST_F(ArtworkInstantiate, SymbolPlacementIsSetUpBeforeFrameOne) {
    const DisplayPtr obj = instantiate(player, lib, main("fumbo"));
    auto rec = std::dynamic_pointer_cast<Recorder>(obj);
    ASSERT_NE(rec, nullptr) << "the symbol's class made the clip";
    EXPECT_EQ(rec->symbol(), lib->find("Fumbo"));
    EXPECT_EQ(rec->library(), lib);
    EXPECT_EQ(rec->name(), "fumbo");
    EXPECT_EQ(rec->x(), 100);
    EXPECT_EQ(rec->y(), 200);
    EXPECT_FALSE(rec->ran);  // the caller brings it onto frame 1
    // Making the clip does not make its children; "eye" is there only after enterFirstFrame.
    EXPECT_EQ(rec->numChildren(), 0);
    rec->enterFirstFrame();
    EXPECT_TRUE(rec->ran);
    EXPECT_EQ(rec->nameAtFrame1, "fumbo");
    EXPECT_EQ(rec->xAtFrame1, 100);
    EXPECT_NE(rec->child("eye"), nullptr);
}

TEST_F(ArtworkInstantiate, UnknownClassMakesAPlainClipAndWarns) {
    // The capture is ended before the ASSERT below, so that an early return from a failed check
    // cannot leave stderr captured for the tests that follow.
    testing::internal::CaptureStderr();
    const auto clip = instantiate(player, lib, "Button");  // TestButton is not registered
    const std::string warned = testing::internal::GetCapturedStderr();
    ASSERT_NE(clip, nullptr);
    // typeid of a reference gives the real type of the object, so this accepts a MovieClip itself
    // and no class derived from it, which a dynamic cast would let through. The reference also
    // keeps the pointer's operator call out of typeid, about which some compilers warn.
    const MovieClip& made = *clip;
    EXPECT_EQ(typeid(made), typeid(MovieClip));
    EXPECT_EQ(clip->symbol(), lib->find("Button"));
    EXPECT_NE(warned.find("symbol Button: class TestButton is not registered"), std::string::npos)
        << warned;
    const auto plain = instantiate(player, lib, "Eye");  // no class at all
    const MovieClip& plainMade = *plain;
    EXPECT_EQ(typeid(plainMade), typeid(MovieClip));
    // An unregistered class still leaves a symbol to build a plain clip from; without a symbol
    // there is nothing to build, so this throws.
    EXPECT_THROW(instantiate(player, lib, "Nobody"), ArtworkError);
}

// The dynamic casts test the kind of object that each placement makes: Drawing, Shape or
// TextField. A wrong kind gives null, and the ASSERT after each cast stops the test before it is
// used.
TEST_F(ArtworkInstantiate, LeavesOfEveryKind) {
    const auto sky = std::dynamic_pointer_cast<Drawing>(instantiate(player, lib, main("sky")));
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->name(), "sky");
    EXPECT_EQ(sky->assetPtr(), lib->drawings.at("backgrounds/sky.svg"));

    const SymbolDef& button = *lib->find("Button");
    const auto face =
        std::dynamic_pointer_cast<Shape>(instantiate(player, lib, placementNamed(button, "face")));
    ASSERT_NE(face, nullptr);
    ASSERT_EQ(face->commands().size(), 1u);
    const Shape::Command& cmd = face->commands()[0];
    EXPECT_EQ(cmd.kind, Shape::Command::Kind::RoundRect);
    EXPECT_EQ(cmd.box, (Rect{0, 0, 120, 80}));
    EXPECT_EQ(cmd.radius, 12);
    EXPECT_TRUE(cmd.filled);
    EXPECT_EQ(cmd.fill, 0x4a90d9u);
    EXPECT_EQ(cmd.strokeWidth, 3);
    EXPECT_EQ(cmd.stroke, 0x1d4f91u);
    ASSERT_EQ(face->filters().size(), 1u);
    EXPECT_EQ(face->filters()[0].color, 0u);
    EXPECT_EQ(face->filters()[0].alpha, 0.4);

    const auto spot = std::dynamic_pointer_cast<Shape>(instantiate(player, lib, main("spot")));
    ASSERT_NE(spot, nullptr);
    ASSERT_EQ(spot->commands().size(), 1u);
    EXPECT_EQ(spot->commands()[0].kind, Shape::Command::Kind::Circle);
    // A circle is stored by the box around it: 200 by 200 at 540, 300 is a radius of 100 around
    // the centre 640, 400.
    EXPECT_EQ(spot->commands()[0].box, (Rect{540, 300, 200, 200}));
    EXPECT_EQ(spot->commands()[0].fill, 0u);  // black unless told
    EXPECT_EQ(spot->commands()[0].strokeWidth, 0);
    EXPECT_EQ(spot->mask(), nullptr);  // masks are the placing clip's business

    const auto label = std::dynamic_pointer_cast<TextField>(
        instantiate(player, lib, placementNamed(button, "label")));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "OK");
    EXPECT_EQ(label->language(), "en");
    EXPECT_EQ(label->format().size, 36);
    EXPECT_EQ(label->format().align, TextFormat::Align::Centre);
    EXPECT_EQ(label->width(), 120);
    EXPECT_EQ(label->height(), 80);
    EXPECT_FALSE(label->mouseEnabled());
}

TEST_F(ArtworkInstantiate, TextFollowsTheLanguage) {
    // The language is chosen before the field is made, so the field takes its text from the
    // Japanese table at once.
    player.setLanguage("ja");
    auto title = std::dynamic_pointer_cast<TextField>(instantiate(player, lib, main("title")));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Fumboのえほん");
    EXPECT_EQ(title->language(), "ja");
    EXPECT_EQ(title->x(), 340);
    EXPECT_TRUE(title->format().bold);

    // A text with a language of its own keeps to it: the player is still set to Japanese here, and
    // the German text comes out.
    Placement fixed;
    fixed.kind = Placement::Kind::Text;
    fixed.text.id = "hello";
    fixed.text.lang = "de";
    auto de = std::dynamic_pointer_cast<TextField>(instantiate(player, lib, fixed));
    EXPECT_EQ(de->text(), "Hallo");
    EXPECT_EQ(de->language(), "de");

    // Missing in Korean: the English text, shaped as English.
    player.setLanguage("ko");
    Placement onlyEn;
    onlyEn.kind = Placement::Kind::Text;
    onlyEn.text.id = "only_en";
    auto en = std::dynamic_pointer_cast<TextField>(instantiate(player, lib, onlyEn));
    EXPECT_EQ(en->text(), "Only in English");
    // language tells which table the text came from, not which one was asked for; the player is
    // set to Korean at this point.
    EXPECT_EQ(en->language(), "en");
}

TEST_F(ArtworkInstantiate, ColourTransformFromArtwork) {
    TempDir dir("colour");
    dir.write("page.json", page(R"({"Page": {"children": [
        {"name": "tinted", "shape": {"circle": [0, 0, 4]}, "color": "#ff8000"},
        {"name": "faded", "shape": {"circle": [0, 0, 4]},
         "color": {"alphaMultiplier": 0.5, "redOffset": 20}}]}})"));
    // A second library beside the fixture's. instantiate has to be given the library that the
    // placement came from, so the calls below pass colours and not lib.
    const auto colours = loadLibrary(dir.path());
    const SymbolDef& def = *colours->find("Page");
    auto tinted = instantiate(player, colours, placementNamed(def, "tinted"));
    // The short "#rrggbb" form is a full tint: the shape's own red is multiplied by 0, so only the
    // given colour is left of it.
    EXPECT_EQ(tinted->colorTransform().color(), 0xff8000u);
    EXPECT_EQ(tinted->colorTransform().redMultiplier, 0);
    auto faded = instantiate(player, colours, placementNamed(def, "faded"));
    // The object form changes only the fields it names, so the expected value starts from a
    // default transform and sets the same two.
    ColorTransform expected;
    expected.alphaMultiplier = 0.5;
    expected.redOffset = 20;
    EXPECT_EQ(faded->colorTransform(), expected);
}

}  // namespace

// A textSet is shorthand for eight children, one for each language, each a symbol of its own with
// one frame for each id. Its two ids thus give clips of 2 frames, named textePage01FR,
// textePage01EN and so on.
TEST(ArtworkLoad, TextSetMakesEightLanguageClips) {
    TempDir dir("textset");
    // Listed in the order in which the loader makes the clips, because entry k is compared with
    // placement k below. The suffixes are written out since zh-CN becomes ZH, which upper-casing
    // the code would not give.
    const std::vector<std::pair<std::string, std::string>> langs = {
        {"fr", "FR"}, {"en", "EN"}, {"de", "DE"}, {"es", "ES"},
        {"it", "IT"}, {"ja", "JA"}, {"ko", "KO"}, {"zh-CN", "ZH"}};
    for (const auto& [code, suffix] : langs)
        dir.write("texts/" + code + ".json",
                  R"({"a": "one )" + code + R"(", "b": "two )" + code + R"("})");
    dir.write("page.json", page(R"({"Page": {"children": [
        {"textSet": {"base": "textePage01", "ids": ["a", "b"], "w": 900, "size": 30},
         "x": 100, "y": 20}]}})"));
    const auto lib = loadLibrary(dir.path());
    const SymbolDef* def = lib->find("Page");
    ASSERT_NE(def, nullptr);
    ASSERT_EQ(def->placements.size(), 8u);
    for (std::size_t k = 0; k < langs.size(); ++k) {
        const Placement& p = def->placements[k];
        EXPECT_EQ(p.name, "textePage01" + langs[k].second);
        EXPECT_EQ(p.keys.front().x, 100);
        const SymbolDef* variant = lib->find(p.symbol);
        ASSERT_NE(variant, nullptr) << p.symbol;
        EXPECT_EQ(variant->totalFrames, 2);
        // A stop on each frame keeps the clip on the text that was chosen; without them it would
        // play on from one text to the next.
        EXPECT_EQ(variant->stops, (std::set<int>{1, 2}));
        ASSERT_EQ(variant->placements.size(), 2u);
        // Entry 1 is the second id, "b", shown on frame 2 only. Its language is fixed in the
        // placement, so it does not change with the player's.
        EXPECT_EQ(variant->placements[1].text.lang, langs[k].first);
        EXPECT_EQ(lib->text(langs[k].first, variant->placements[1].text.id),
                  "two " + langs[k].first);
        EXPECT_TRUE(variant->placements[1].spans(2) && !variant->placements[1].spans(1));
    }
    // A text missing in one language is refused like any other text.
    dir.write("texts/ko.json", R"({"a": "one ko"})");
    // "b" is still there in English, but a text bound to Korean gets no fallback at load time, so
    // the gap is refused instead of showing English in the Korean clip.
    EXPECT_THROW(loadLibrary(dir.path()), ArtworkError);
}

TEST(ArtworkLoad, TextTablesMayComeInParts) {
    TempDir dir("textparts");
    dir.write("texts/en.json", R"({"a": "one"})");
    dir.write("texts/en.story1.json", R"({"b": "two"})");
    dir.write("texts/zh-CN.story1.json", R"({"b": "二"})");
    dir.write("page.json", page(R"({"Page": {}})"));
    const auto lib = loadLibrary(dir.path());
    EXPECT_EQ(lib->text("en", "a"), "one");
    EXPECT_EQ(lib->text("en", "b"), "two");
    EXPECT_EQ(lib->text("zh-CN", "b"), "二");
    // Repeats the "a" of en.json with another text. The parts have no order of precedence, so the
    // load must fail instead of letting one of them win unseen.
    dir.write("texts/en.story2.json", R"({"a": "again"})");
    try {
        loadLibrary(dir.path());
        ADD_FAILURE() << "an id given twice was taken";
    } catch (const ArtworkError& e) {
        EXPECT_NE(std::string(e.what()).find("\"a\" is given twice"), std::string::npos)
            << e.what();
    }
}

// Decoration placed to take no input lets touches through to what lies
// under it, clips inside it included.
TEST_F(ArtworkInstantiate, NoInputPlacementTakesNoneWithItsChildren) {
    // A copy, since main returns a const reference into the library that the other clip below is
    // made from as well.
    Placement p = main("fumbo");
    p.mouseEnabled = false;
    auto clip = std::dynamic_pointer_cast<MovieClip>(instantiate(player, lib, p));
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->mouseEnabled());
    EXPECT_FALSE(clip->mouseChildren());
    // The same placement unchanged, as a counter-check: it shows that the false above came from
    // the placement's flag and is not what a clip starts with.
    auto open = std::dynamic_pointer_cast<MovieClip>(instantiate(player, lib, main("fumbo")));
    EXPECT_TRUE(open->mouseChildren());
}
