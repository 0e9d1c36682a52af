// Bad input on the book's own files: its artwork truncated, mangled and
// blown up, its quit dialog's asset broken, scenario scripts that make no
// sense, and its sound files missing, empty or corrupt. Each must end in a
// clear error, or in a book that plays on.
#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "hosts/scenario.h"
#include "render/cache.h"
#include "render/snapshot.h"
#include "runtime/player.h"
#include "shell/book.h"
#include "tools/monkey/book_session.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = FUMBO_ASSET_DIR;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// A copy of the book's assets that a test may damage, gone with the test.
// Folders not copied are linked to the book's own.
class Scratch {
  public:
    explicit Scratch(const std::string& name, const std::vector<std::string>& copied) {
        root_ = fs::temp_directory_path() / ("fumbo_" + name + "_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const auto& entry : fs::directory_iterator(kAssets)) {
            const std::string n = entry.path().filename().string();
            if (std::find(copied.begin(), copied.end(), n) != copied.end())
                fs::copy(entry.path(), root_ / n, fs::copy_options::recursive);
            else
                fs::create_directory_symlink(entry.path(), root_ / n);
        }
    }
    ~Scratch() { fs::remove_all(root_); }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    const fs::path& root() const { return root_; }

  private:
    fs::path root_;
};

// New bytes in a file until the end of the scope.
class Damage {
  public:
    Damage(fs::path file, const std::string& bytes)
        : file_(std::move(file)), saved_(readAll(file_)) {
        writeAll(file_, bytes);
    }
    ~Damage() { writeAll(file_, saved_); }
    Damage(const Damage&) = delete;
    Damage& operator=(const Damage&) = delete;

  private:
    fs::path file_;
    std::string saved_;
};

// The damaged versions of a text file: cut at four points and just before
// its end, and seeded mutations (a byte replaced by one that matters to
// the format, a number made huge or negative).
std::vector<std::pair<std::string, std::string>> damaged(const std::string& good, unsigned seed) {
    std::vector<std::pair<std::string, std::string>> out;
    for (int k = 0; k < 4; ++k) {
        const std::size_t at = good.size() * std::size_t(k) / 4;
        out.emplace_back("cut at " + std::to_string(at), good.substr(0, at));
    }
    out.emplace_back("cut before the last byte", good.substr(0, good.size() - 1));
    std::mt19937 rng(seed);
    const std::string structural = "{}[]\",:<>/=-.0e ";
    for (int k = 0; k < 3 && !good.empty(); ++k) {
        std::string bad = good;
        const std::size_t at = rng() % bad.size();
        bad[at] = structural[rng() % structural.size()];
        out.emplace_back("byte " + std::to_string(at) + " replaced", bad);
    }
    const char* const huge[] = {"1e308", "-99999999999", "4294967297"};
    // A number of the format: digits that begin a value (after ':', '[' or
    // ','), not digits inside a name such as "page04_164".
    auto number = [&](std::size_t from) {
        for (std::size_t at = good.find_first_of("0123456789", from); at != std::string::npos;
             at = good.find_first_of("0123456789", at + 1)) {
            std::size_t before = at;
            while (before > 0 && std::isspace(static_cast<unsigned char>(good[before - 1])))
                --before;
            if (before > 0 && std::string_view(":[,").find(good[before - 1]) != std::string::npos)
                return at;
        }
        return std::string::npos;
    };
    for (const char* h : huge) {
        std::size_t at = number(rng() % good.size());
        if (at == std::string::npos) at = number(0);
        if (at == std::string::npos) break;
        std::size_t end = at;
        while (end < good.size() && std::isdigit(static_cast<unsigned char>(good[end]))) ++end;
        std::string bad = good;
        bad.replace(at, end - at, h);
        out.emplace_back(std::string("number at ") + std::to_string(at) + " made " + h, bad);
    }
    return out;
}

// Plays the book on assets: logo, menu, one story's first pages, a frame
// drawn now and then.
void playBriefly(const fs::path& assets, const std::shared_ptr<const rt::Library>& lib) {
    rt::ClassRegistry classes;
    registerBookClasses(classes);
    if (!rt::checkClasses(*lib, classes).empty()) return;  // a clear refusal too
    rt::PlayerOptions options;
    options.assetRoot = assets;
    rt::Player player(lib, std::move(classes), options, std::make_unique<rt::SilentAudio>(500));
    auto cache = std::make_shared<render::RasterCache>();
    render::Snapshot snap(320, 200, cache);
    attachBook(player);
    player.start();
    snap.draw(player.stage());
    player.runFrames(100);
    snap.draw(player.stage());
    if (auto story = player.stage().findDescendant("Histoire001")) {
        const rt::Point p = story->getBounds(nullptr).centre();
        player.touchBegin(1, p);
        player.touchEnd(1, p);
        player.runFrames(10);
        snap.draw(player.stage());
    }
    detachBook();
}

// Whether the refusal names, as an unknown symbol, one that the good
// version of the timeline file defines: a damaged symbol name leaves that
// symbol undefined, and the loader names it where another file places it.
bool namesLostSymbol(const std::string& message, const std::string& good) {
    const std::string tag = "unknown symbol \"";
    const std::size_t at = message.find(tag);
    if (at == std::string::npos) return false;
    const std::size_t from = at + tag.size();
    const std::string name = message.substr(from, message.find('"', from) - from);
    const auto j = nlohmann::json::parse(good, nullptr, false);
    return j.is_object() && j.contains("symbols") && j["symbols"].contains(name);
}

// The artwork folder either loads, and then the book plays, or it is
// refused with an ArtworkError that names the damaged file (or, for a
// text table, the language's tables: "texts/en.json"; or a symbol the
// damage took from the file).
void expectClearOutcome(const fs::path& assets, const std::string& file, const std::string& what,
                        const std::string& orName = "", const std::string& good = "") {
    std::shared_ptr<const rt::Library> lib;
    try {
        lib = rt::loadLibrary(assets / "artwork");
    } catch (const rt::ArtworkError& e) {
        const std::string m = e.what();
        EXPECT_TRUE(m.find(file) != std::string::npos ||
                    (!orName.empty() && m.find(orName) != std::string::npos) ||
                    namesLostSymbol(m, good))
            << what << ": the message does not name " << file << ": " << m;
        return;
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << ": not an artwork error: " << e.what();
        return;
    }
    playBriefly(assets, lib);
}

TEST(BadArtwork, DamagedTimelineFilesAndTextTablesAreRefusedByName) {
    Scratch scratch("bad_artwork", {"artwork"});
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(scratch.root() / "artwork"))
        if (e.path().extension() == ".json") files.push_back(e.path());
    // The English text tables stand for all: every page falls back to them.
    for (const auto& e : fs::directory_iterator(scratch.root() / "artwork" / "texts"))
        if (e.path().filename().string().rfind("en.", 0) == 0) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    unsigned seed = 1;
    for (const fs::path& file : files) {
        const std::string good = readAll(file);
        for (const auto& [how, bytes] : damaged(good, seed++)) {
            Damage d(file, bytes);
            const bool table = file.parent_path().filename() == "texts";
            expectClearOutcome(scratch.root(), file.filename().string(),
                               file.filename().string() + ", " + how, table ? "texts/en.json" : "",
                               table ? "" : good);
        }
    }
}

TEST(BadArtwork, DamagedDrawingsAreRefusedByNameOrDrawn) {
    Scratch scratch("bad_drawing", {"artwork"});
    // A drawing every screen shows: the touch feedback's mark, the logo.
    const fs::path drawings = scratch.root() / "artwork" / "drawings";
    for (const char* id : {"common/touch_mark.svg", "common/logo_fumbo04.svg"}) {
        const fs::path file = drawings / id;
        ASSERT_TRUE(fs::exists(file)) << id;
        const std::string good = readAll(file);
        const std::string body = good.substr(good.find("<svg"));
        auto sized = [&](const std::string& w, const std::string& h) {
            return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                   "\"><circle cx=\"5\" cy=\"5\" r=\"5\"/></svg>";
        };
        const std::pair<std::string, std::string> cases[] = {
            {"empty", ""},
            {"cut in half", good.substr(0, good.size() / 2)},
            {"not XML", "\x89PNG\r\n\x1a\n garbage"},
            {"no size",
             "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"5\" height=\"5\"/></svg>"},
            {"zero size", sized("0", "0")},
            {"negative size", sized("-40", "40")},
            {"a billion pixels wide", sized("1000000000", "1000000000")},
            {"not a number", sized("wide", "tall")},
            {"ten megabytes", body.substr(0, body.find('>') + 1) + "<!--" +
                                  std::string(10 << 20, 'x') + "-->" +
                                  body.substr(body.find('>') + 1)},
        };
        for (const auto& [how, bytes] : cases) {
            Damage d(file, bytes);
            expectClearOutcome(scratch.root(), fs::path(id).filename().string(),
                               std::string(id) + ", " + how);
        }
    }
}

// The quit dialog comes in an asset of its own, loaded at the first press
// of the back key. Broken, it never shows: the book stays open, and only a
// second press closes it.
TEST(BadArtwork, BrokenQuitDialogAssetLeavesTheBookOpen) {
    Scratch scratch("bad_quit", {"quit-50fps"});
    const fs::path file = scratch.root() / "quit-50fps" / "quit-50fps.json";
    const std::string good = readAll(file);
    const std::pair<std::string, std::string> cases[] = {
        {"empty", ""},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"not JSON", "\x01\x02\xff garbage"},
        {"no root", "{\"symbols\": {}}"},
    };
    for (const auto& [how, bytes] : cases) {
        SCOPED_TRACE(how);
        Damage d(file, bytes);
        monkey::SessionOptions o;
        o.assets = scratch.root();
        o.realSoundLengths = false;
        monkey::BookSession book(o);
        book.waitForMenu();
        book.player().keyDown(rt::Key::Back);
        book.frames(5);
        EXPECT_FALSE(book.player().exited());
        EXPECT_EQ(book.find("quit"), nullptr);
        // The menu still answers.
        book.enter(*book.map().stories().front());
        EXPECT_FALSE(book.atMenu());
        book.player().keyDown(rt::Key::Back);
        EXPECT_TRUE(book.player().exited());
    }
}

// --- scenario scripts ---

struct ScriptCase {
    const char* what;
    std::string script;
    int status;        // the driver's exit status
    const char* says;  // part of its message
};

TEST(BadScripts, NonsenseEndsInAClearErrorNamingTheLine) {
    const ScriptCase cases[] = {
        {"unknown command", "frames 1\nbogus 1\n", host::ScriptError, "line 2"},
        {"missing number", "wait\n", host::ScriptError, "line 1"},
        {"negative wait", "wait -5\n", host::ScriptError, "bad number"},
        {"not a number", "wait nan\n", host::ScriptError, "bad number"},
        {"number past the range of doubles", "wait 1e400\n", host::ScriptError, "bad number"},
        {"fraction of a frame", "frames 1.5\n", host::ScriptError, "bad number"},
        {"touch id that is no number", "press x 10,10\n", host::ScriptError, "touch point id"},
        {"target that is not there", "tap nowhere.at.all\n", host::ScriptError, "line 1"},
        {"point with one coordinate", "tap 10,\n", host::ScriptError, "line 1"},
        {"tilt of words", "tilt a b c\n", host::ScriptError, "line 1"},
        {"expectation without its subject", "expect frame\n", host::ScriptError, "line 1"},
        {"binary bytes", std::string("frames 1\n\x01\xff\xfe\x00zz\n", 16), host::ScriptError,
         "line 2"},
        {"a megabyte line", std::string(1 << 20, 'a') + "\n", host::ScriptError, "line 1"},
        {"a wrong expectation", "expect label root nowhere\n", host::ExpectationFailed, "line 1"},
        {"only comments and blanks", "# nothing\n\n   \n", host::Passed, ""},
        {"carriage returns", "frames 1\r\nwait 10\r\n", host::Passed, ""},
        {"a line of a vertical tab and a form feed", "frames 1\n\v\f\nframes 1\n", host::Passed,
         ""},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        monkey::SessionOptions o;
        o.realSoundLengths = false;
        monkey::BookSession book(o);
        std::ostringstream out, err;
        host::ScenarioDriver driver(book.player(), out, err);
        std::istringstream in(c.script);
        EXPECT_EQ(driver.run(in), c.status) << err.str();
        EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
    }
}

// Every scenario of the book cut short after each of its lines plays
// without a crash and ends passed or with a failed expectation.
TEST(BadScripts, BookScenariosCutShortEndCleanly) {
    const fs::path folder = fs::path(FUMBO_SOURCE_DIR) / "tests" / "book";
    int scripts = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".scn") continue;
        ++scripts;
        std::vector<std::string> lines;
        std::istringstream in(readAll(e.path()));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        // Cut at two places of each script.
        for (int k = 1; k <= 2; ++k) {
            const std::size_t keep = lines.size() * std::size_t(k) / 3;
            std::string cut;
            for (std::size_t i = 0; i < keep; ++i) cut += lines[i] + "\n";
            SCOPED_TRACE(e.path().filename().string() + " cut after line " + std::to_string(keep));
            monkey::SessionOptions o;
            o.realSoundLengths = false;
            monkey::BookSession book(o);
            std::ostringstream out, err;
            host::ScenarioDriver driver(book.player(), out, err);
            std::istringstream script(cut);
            const int status = driver.run(script);
            EXPECT_TRUE(status == host::Passed || status == host::ExpectationFailed) << err.str();
        }
    }
    EXPECT_GT(scripts, 0);
}

// --- sounds ---

// What every hotspot of every screen looks like once its sounds have ended:
// each tapped in turn, the book left to play until it falls silent.
constexpr int kTimersSettleFrames = 90;  // 3 s at 30 frames per second

std::vector<std::string> hotspotsAfterSilence(const fs::path& assets) {
    monkey::SessionOptions o;
    o.assets = assets;
    monkey::BookSession book(o);
    book.waitForMenu();
    book.frames(monkey::kMenuSettleFrames);
    const monkey::Census baseline = book.census();
    std::vector<std::string> seen;
    auto settle = [&] {
        for (int n = 0; n < 1800 && !book.player().activeSounds().empty(); ++n) book.frames(1);
        // Then long enough for what a tap starts by timer (a reward 1333 ms
        // after story 1 page 4's foot), however short the sounds were.
        book.frames(kTimersSettleFrames);
    };
    auto record = [&] {
        for (const auto& t : monkey::targetsOnScreen(book.player().stage()))
            if (t->name().rfind("ACT", 0) == 0) seen.push_back(book.where() + " " + t->name());
        if (!book.player().activeSounds().empty())
            seen.push_back(book.where() + " never fell silent");
    };
    // The menu's own hotspots first.
    book.tapHotspots();
    settle();
    record();
    book.walkEveryScreen(baseline, 2, [&] {
        book.tapHotspots();
        settle();
        record();
    });
    return seen;
}

TEST(BadSounds, MissingEmptyAndCorruptFilesLeaveEveryHotspotAsRealSoundsDo) {
    const std::vector<std::string> good = hotspotsAfterSilence(kAssets);
    ASSERT_FALSE(good.empty()) << "no hotspot anywhere";
    Scratch scratch("bad_sounds", {"AS"});
    // Every sound file broken, in turn missing, empty and corrupt.
    std::vector<fs::path> files;
    for (const auto& e : fs::recursive_directory_iterator(scratch.root() / "AS"))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    ASSERT_GT(files.size(), 3u);
    std::mt19937 rng(5);
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i % 3 == 0) {
            fs::remove(files[i]);
        } else if (i % 3 == 1) {
            writeAll(files[i], "");
        } else {
            std::string noise(2048, '\0');
            for (char& c : noise) c = char(rng());
            writeAll(files[i], noise);
        }
    }
    const std::vector<std::string> broken = hotspotsAfterSilence(scratch.root());
    EXPECT_EQ(broken, good);
}

}  // namespace
