// The hosts' side of drawing: the device languages a tablet would report
// for the system's locales, the scenario driver's screenshots through the
// offscreen renderer, and the window host without a display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "hosts/app.h"
#include "hosts/desktop.h"
#include "runtime/movie_clip.h"

namespace {

namespace fs = std::filesystem;

// The primary language drops the region, except for Chinese, where the region picks the script: CN
// or no region gives zh-CN, while TW and HK both give zh-TW. The list instead keeps every usable
// locale in its order with its own region, so zh with HK is zh-HK in the list but zh-TW as
// primary. An entry with an empty language is skipped, and no locales at all falls back to en.
TEST(DesktopTest, DeviceLanguagesAsATabletReportsThem) {
    struct Case {
        std::vector<host::Locale> locales;
        std::string primary;
        std::vector<std::string> list;
    };
    const Case cases[] = {
        {{}, "en", {"en"}},
        {{{"fr", "CA"}, {"en", "US"}}, "fr", {"fr-CA", "en-US"}},
        {{{"en", ""}}, "en", {"en"}},
        {{{"pt", "BR"}, {"es", "ES"}}, "pt", {"pt-BR", "es-ES"}},
        {{{"zh", "CN"}}, "zh-CN", {"zh-CN"}},
        {{{"zh", "TW"}, {"en", "GB"}}, "zh-TW", {"zh-TW", "en-GB"}},
        {{{"zh", "HK"}}, "zh-TW", {"zh-HK"}},
        {{{"zh", ""}}, "zh-CN", {"zh"}},
        {{{"ja", "JP"}}, "ja", {"ja-JP"}},
        {{{"", ""}, {"de", "AT"}}, "de", {"de-AT"}},
    };
    for (const Case& c : cases) {
        const host::DeviceLanguages got = host::deviceLanguages(c.locales);
        // The label for a failed case. The empty case must be tested first, because front() on an
        // empty vector is undefined.
        const std::string first = c.locales.empty() ? "none" : c.locales.front().language;
        EXPECT_EQ(got.primary, c.primary) << first;
        EXPECT_EQ(got.list, c.list) << first;
    }
}

TEST(DesktopTest, OpenGlThatDrawsOnTheProcessorIsPassedOver) {
    // The AMD name also holds the word LLVM, because that driver compiles its shaders with it, so
    // a match on LLVM alone would wrongly turn down a real graphics card. An empty name does not
    // count as software.
    const std::pair<const char*, bool> cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI Intel(R) HD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
        {"", false},
    };
    for (const auto& [name, cpu] : cases) EXPECT_EQ(host::softwareRasteriser(name), cpu) << name;
}

// Width and height from a PNG file's header; nullopt for no PNG.
std::optional<std::pair<int, int>> pngSize(const fs::path& file) {
    // A PNG starts with an 8-byte signature, then the header chunk's 4-byte length and 4-byte
    // type, so the width lies at byte 16 and the height at byte 20. The first 24 bytes are enough.
    std::ifstream in(file, std::ios::binary);
    unsigned char h[24] = {};
    // A file shorter than 24 bytes fails the read and gives nullopt, as does a wrong letter in the
    // signature.
    if (!in.read(reinterpret_cast<char*>(h), sizeof h) || h[1] != 'P' || h[2] != 'N')
        return std::nullopt;
    // PNG numbers are big-endian: bytes 0, 0, 5, 0 give 5 << 8 = 1280, and 0, 0, 3, 32 give 768 +
    // 32 = 800.
    auto be = [&](int at) { return h[at] << 24 | h[at + 1] << 16 | h[at + 2] << 8 | h[at + 3]; };
    return std::pair{be(16), be(20)};
}

// The process id keeps test processes running at the same time apart. Within one process the name
// is the same each time, so two of these must not be alive together: the first to go would delete
// the other's files.
class TempDir {
  public:
    TempDir() : path_(fs::temp_directory_path() / ("fumbo_host_" + std::to_string(::getpid()))) {
        fs::create_directories(path_);
    }
    ~TempDir() {
        // With an error code the removal reports failure instead of throwing, and an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

host::AppConfig fixtureConfig() {
    host::AppConfig config;
    config.defaultAssets = FIXTURE_DIR;
    // The fixture's classes as plain clips: only the drawing matters here.
    config.registerClasses = [](rt::ClassRegistry& classes) {
        for (const char* name : {"TestFumbo", "TestButton"})
            classes.add(name, [](rt::Player& p) { return std::make_shared<rt::MovieClip>(p); });
    };
    return config;
}

TEST(DesktopTest, ScenarioScreenshotsArePngsOfTheStageWithoutADisplay) {
    TempDir dir;
    const fs::path script = dir.path() / "shots.scn";
    const fs::path absolute = dir.path() / "elsewhere" / "abs.png";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before the host reads it.
    std::ofstream(script) << "frames 1\n"
                          << "screenshot first.png\n"
                          << "frames 5\n"
                          << "screenshot later/second.png\n"
                          << "screenshot " << absolute.string() << "\n";
    const char* display = std::getenv("DISPLAY");
    // The value is copied because the pointer from getenv may no longer be valid once the
    // environment changes; afterwards the pointer only tells whether the variable was set.
    const std::string saved = display ? display : "";
    ::unsetenv("DISPLAY");
    host::CommandLine cmd;
    cmd.headless = true;
    cmd.script = script;
    cmd.screens = dir.path() / "screens";
    const int status = host::runHeadless(cmd, fixtureConfig());
    // Restored before the assertion, which leaves the test when it fails and would otherwise keep
    // DISPLAY unset for the tests after it.
    if (display) ::setenv("DISPLAY", saved.c_str(), 1);
    ASSERT_EQ(status, 0);
    // Relative paths under the screens folder, made as needed; absolute ones as given.
    for (const fs::path& png : {dir.path() / "screens" / "first.png",
                                dir.path() / "screens" / "later" / "second.png", absolute}) {
        const auto size = pngSize(png);
        ASSERT_TRUE(size.has_value()) << png;
        EXPECT_EQ(size->first, 1280) << png;
        EXPECT_EQ(size->second, 800) << png;
    }
    // Different moments of the fixture's timeline are different pictures.
    EXPECT_NE(fs::file_size(dir.path() / "screens" / "first.png"),
              fs::file_size(dir.path() / "screens" / "later" / "second.png"));
}

// The full build draws from the sources where its own folder of packs holds
// none yet; a folder named on the command line must hold one.
TEST(DesktopTest, PacksNotMadeYetAreDrawnAroundUnlessAskedFor) {
    TempDir dir;
    const fs::path script = dir.path() / "one.scn";
    std::ofstream(script) << "frames 2\n";
    host::CommandLine cmd;
    cmd.headless = true;
    cmd.script = script;
    cmd.screens = dir.path() / "screens";
    host::AppConfig config = fixtureConfig();
    // This folder is never created. The same missing path is given first as the default, where the
    // run succeeds, and then as the command line's choice, where it ends with status 3.
    config.defaultPacks = dir.path() / "packs";
    EXPECT_EQ(host::runHeadless(cmd, config), 0);
    cmd.packs = dir.path() / "packs";
    EXPECT_EQ(host::runHeadless(cmd, config), 3);
}

TEST(DesktopTest, WindowHostSaysWhyWhenThereIsNoDisplay) {
    const char* vars[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    // An optional tells a variable that was unset from one set to an empty string, so the
    // restoring loop leaves the unset ones alone.
    std::vector<std::optional<std::string>> saved;
    for (const char* v : vars) {
        const char* value = std::getenv(v);
        saved.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        ::unsetenv(v);
    }
    host::CommandLine cmd;
    cmd.quiet = true;
    const host::DesktopOutcome outcome = host::runDesktop(cmd, fixtureConfig());
    // Runs before the expectations; saved holds one entry for each name in vars, in the same
    // order.
    for (std::size_t i = 0; i < saved.size(); ++i)
        if (saved[i]) ::setenv(vars[i], saved[i]->c_str(), 1);
    EXPECT_FALSE(outcome.opened);
    EXPECT_NE(outcome.why.find("DISPLAY"), std::string::npos) << outcome.why;
}

}  // namespace
