/*
 * Turns the program's arguments into a CommandLine and chooses how the book runs: a pack check, a
 * scripted run without a window, or the window. runApp parses first and, when the window host
 * reports that it opened nothing, plays the demo scenario through the same headless path. Each of
 * these ways calls loadBook and then usePicturePacks, in that order, because the pack is compared
 * with the loaded artwork. Exit status 2 means a wrong command line, 3 a book or pack that a run
 * cannot use, and 1 a failed pack check; otherwise the status comes from the scenario or the
 * window.
 */
#include "hosts/app.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "audio/devices.h"
#include "hosts/desktop.h"
#include "hosts/scenario.h"
#include "hosts/sdl_files.h"
#include "hosts/web.h"
#include "render/pictures.h"
#include "render/renderer.h"
#include "render/snapshot.h"
#include "render/source_art.h"

namespace host {

// Goes to standard output for --help and to standard error after a parse failure. An option added
// to parseCommandLine needs its line here too.
std::string usage() {
    return "usage: fumbo [options]\n"
           "Opens the book in a window (falling back to the demo scenario, headless, when\n"
           "no display is available).\n"
           "  --headless --script FILE  play a scenario without window or sound device\n"
           "  --lang CODE               primary device language (default: the system's, or en)\n"
           "  --languages LIST          ordered device languages, comma separated\n"
           "  --no-accelerometer        the device has no accelerometer (else, in the window,\n"
           "                            the arrow keys tilt it when it has no real one)\n"
           "  --seed N                  seed of the random numbers\n"
           "  --assets DIR              folder of the book's assets\n"
           "  --screens DIR             where `screenshot FILE` writes relative FILEs\n"
           "                            (default: screens/ in the current folder)\n"
           "  --fullscreen              fill the screen\n"
           "  --raster-cache DIR|off    where drawn pictures are kept between runs (default:\n"
           "                            in the window the user's preference folder, headless "
           "none)\n"
           "  --packs DIR               draw from the picture packs in DIR (the device build\n"
           "                            has a default; the full build draws from the sources)\n"
           "  --check-pack              name every picture the pack lacks, and exit\n"
           "  --quiet                   no trace lines on standard error\n"
           "  --slow-frames MS          in the window, name on standard error every frame\n"
           "                            whose tick, drawing and presenting took MS ms or more\n"
           "  --probe-url URL           the store promotion's connectivity probe address\n"
           "  --store-server URL        the maker's web server (scheme and host)\n"
           "  --help                    this text\n"
           "In the window:\n"
           "  Escape or Backspace        the back key (a second press, or yes, quits)\n"
           "  arrow keys                 tilt the device: left x = -0.5, right x = +0.5,\n"
           "                             up y = -0.5, down y = +0.5; released, 0\n"
           "  a story's previous button  on its first page, leads back to the menu\n"
           "  a story's next button      on its last page, leads back to the menu\n";
}

// Reads the arguments from left to right and stops at the first wrong one. Options only fill in
// fields, so a repeated option keeps its last value, and nothing is loaded or opened here.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cmd;
    // Returns an empty result as well as printing, so that a branch can report and leave in one
    // statement.
    auto fail = [](const std::string& msg) -> std::optional<CommandLine> {
        std::cerr << "fumbo: " << msg << "\n" << usage();
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the option and moves i onto it, so the loop does not read it
        // again as an option. It is taken whatever it looks like: "--script --quiet" names a file
        // called "--quiet". At the end of the list it returns false and leaves out unchanged.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            cmd.headless = true;
        } else if (a == "--script") {
            if (!value(v)) return fail("--script needs a file");
            cmd.script = v;
        } else if (a == "--lang") {
            if (!value(v) || v.empty()) return fail("--lang needs a code");
            cmd.lang = v;
        } else if (a == "--languages") {
            if (!value(v)) return fail("--languages needs a list");
            std::vector<std::string> list;
            std::stringstream in(v);
            // Empty items are dropped while the order is kept: "fr,,en" gives fr and en, while ","
            // gives no item and is refused below.
            for (std::string item; std::getline(in, item, ',');)
                if (!item.empty()) list.push_back(item);
            if (list.empty()) return fail("--languages needs a list");
            cmd.languages = list;
        } else if (a == "--no-accelerometer") {
            cmd.accelerometer = false;
        } else if (a == "--seed") {
            if (!value(v)) return fail("--seed needs a number");
            char* end = nullptr;
            const unsigned long n = std::strtoul(v.c_str(), &end, 10);
            // The number must fill the whole argument: for "12x" end stops at the x and the option
            // is refused. The empty string needs its own test, because there end already points at
            // the terminator.
            if (v.empty() || *end) return fail("--seed needs a number");
            cmd.seed = static_cast<unsigned>(n);
        } else if (a == "--assets") {
            if (!value(v)) return fail("--assets needs a folder");
            cmd.assets = v;
        } else if (a == "--screens") {
            if (!value(v)) return fail("--screens needs a folder");
            cmd.screens = v;
        } else if (a == "--raster-cache") {
            if (!value(v) || v.empty()) return fail("--raster-cache needs a folder or off");
            cmd.rasterCache = v;
        } else if (a == "--packs") {
            if (!value(v) || v.empty()) return fail("--packs needs a folder");
            cmd.packs = v;
        } else if (a == "--check-pack") {
            cmd.checkPack = true;
        } else if (a == "--fullscreen") {
            cmd.fullscreen = true;
        } else if (a == "--probe-url" || a == "--store-server") {
            // rfind with position 0 can match only at the start, so this is a prefix test. It is
            // case-sensitive and looks at nothing beyond the scheme.
            if (!value(v) || (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0))
                return fail(a + " needs an http:// or https:// address");
            (a == "--probe-url" ? cmd.probeUrl : cmd.storeServer) = v;
        } else if (a == "--slow-frames") {
            char* end = nullptr;
            // Without a value v stays empty and end stays null, so the test below must ask
            // v.empty() before it reads *end. Writing !(ms >= 0) refuses NaN along with negative
            // numbers; 0 is accepted and reports every frame drawn.
            const double ms = value(v) ? std::strtod(v.c_str(), &end) : -1;
            if (v.empty() || *end || !(ms >= 0)) return fail("--slow-frames needs a number of ms");
            cmd.slowFrames = ms;
        } else if (a == "--quiet") {
            cmd.quiet = true;
        } else if (a == "--help" || a == "-h") {
            cmd.help = true;
        } else {
            return fail("unknown option " + a);
        }
    }
    // Tested after the loop so that --script may come before or after --headless.
    if (cmd.headless && cmd.script.empty()) return fail("--headless needs --script FILE");
    return cmd;
}

// Works in three steps: read the artwork, let the program register its classes, then compare the
// two. The comparison needs both sides complete, so its place is last.
std::optional<Book> loadBook(const CommandLine& cmd, const AppConfig& config) {
    Book book;
    book.assets = cmd.assets.empty() ? config.defaultAssets : cmd.assets;
    book.files = std::make_shared<SdlFiles>();
    try {
        book.library = rt::loadLibrary(book.assets / "artwork", book.files);
    } catch (const std::exception& e) {
        std::cerr << "fumbo: broken artwork: " << e.what() << "\n";
        return std::nullopt;
    }
    // Unused texts are only warned about; the book still loads.
    for (const auto& w : rt::unusedTexts(*book.library))
        std::cerr << "fumbo: warning: " << w << "\n";
    if (config.registerClasses) config.registerClasses(book.classes);
    const auto problems = rt::checkClasses(*book.library, book.classes);
    if (!problems.empty()) {
        // All the problems are printed before giving up, so one run shows everything the artwork
        // lacks.
        for (auto& p : problems) std::cerr << "fumbo: artwork lacks " << p << "\n";
        return std::nullopt;
    }
    return book;
}

// True means that drawing can go ahead, not that a pack is in use: a build with sources may return
// true with no pack installed. Callers that need the pack itself must pass strict and make sure
// that a folder is named.
bool usePicturePacks(const CommandLine& cmd, const AppConfig& config, const Book& book, int width,
                     int height, bool strict) {
    const std::filesystem::path folder = cmd.packs.empty() ? config.defaultPacks : cmd.packs;
    // Without sources there is nothing to fall back on, so such a build is strict whatever the
    // caller asked.
    strict = strict || !render::haveSources();
    if (folder.empty()) {
        if (!render::haveSources())
            std::cerr << "fumbo: this build draws from picture packs: give --packs DIR\n";
        return render::haveSources();
    }
    std::string why;
    auto pack = render::openPackFor(book.files, folder, width, height, &why);
    if (!pack) {
        // A folder asked for by name must hold a pack; the build's own may
        // not be made yet.
        const bool fail = strict || !cmd.packs.empty();
        // The ending of the message follows the result: the fallback to the sources is announced
        // only when the function is about to return true.
        std::cerr << "fumbo: " << why << (fail ? "\n" : ": drawing from the sources\n");
        return !fail;
    }
    std::vector<std::string> languages;
    // Every language with texts in the artwork is checked, not just the one this run will show.
    for (const auto& [lang, table] : book.library->texts) languages.push_back(lang);
    const auto missing = render::missingPictures(*book.library, *pack, languages);
    if (!missing.empty() && strict) {
        // Every picture the artwork places must be there before anything runs.
        for (const auto& name : missing)
            std::cerr << "fumbo: picture missing from " << pack->file().string() << ": " << name
                      << "\n";
        std::cerr << "fumbo: " << missing.size() << " pictures missing from "
                  << pack->file().string()
                  << "; make the pack again from this artwork (README, \"The device build\")\n";
        return false;
    }
    if (!missing.empty())
        std::cerr << "fumbo: " << missing.size() << " pictures missing from "
                  << pack->file().string() << ": drawn from their sources\n";
    // Installed only after the checks, so a refused pack never becomes the one drawn from. A pack
    // with gaps gets here only when not strict.
    render::usePicturePack(std::move(pack));
    return true;
}

// Without --languages the player keeps its own default list, while the primary language falls back
// to "en". The window host fills in both from the system before calling this, when neither was
// given.
rt::PlayerOptions playerOptions(const CommandLine& cmd, const std::filesystem::path& assets,
                                std::shared_ptr<const rt::Files> files) {
    rt::PlayerOptions options;
    options.assetRoot = assets;
    options.files = std::move(files);
    options.language = cmd.lang.value_or("en");
    if (cmd.languages) options.languages = *cmd.languages;
    options.accelerometer = cmd.accelerometer;
    options.seed = cmd.seed;
    return options;
}

std::filesystem::path screensFolder(const CommandLine& cmd) {
    return cmd.screens.empty() ? std::filesystem::path("screens") : cmd.screens;
}

// Returns 3 when the book or its pack cannot be used, otherwise the status of the scenario.
int runHeadless(const CommandLine& cmd, const AppConfig& config) {
    auto book = loadBook(cmd, config);
    if (!book) return 3;
    if (!usePicturePacks(cmd, config, *book, book->library->stage.width,
                         book->library->stage.height))
        return 3;
    // The classes are moved out of the book here, so book->classes must not be used afterwards;
    // the library and the files are shared.
    rt::Player player(book->library, std::move(book->classes),
                      playerOptions(cmd, book->assets, book->files),
                      config.headlessAudio ? config.headlessAudio() : audio::makeHeadlessAudio());
    // Input hits a drawing where it is painted, as in the window.
    auto cache = std::make_shared<render::RasterCache>();
    // Pictures stay in memory only, unless a folder is named: both an empty setting and "off"
    // leave the disk out.
    if (!cmd.rasterCache.empty() && cmd.rasterCache != "off")
        cache->setDisk(std::make_shared<render::DiskCache>(cmd.rasterCache));
    render::installDrawingHitTest(player, cache);
    ScenarioDriver driver(player, std::cout, std::cerr);
    // Screenshots through the same renderer, offscreen: no display needed.
    std::unique_ptr<render::Snapshot> snapshot;
    // The screenshot handler captures this folder, the snapshot and the cache by reference, so
    // they must stay alive until runFile has returned.
    const std::filesystem::path folder = screensFolder(cmd);
    driver.screenshot = [&](rt::Player& p, const std::filesystem::path& file) {
        // Made at the first screenshot and kept for later ones, so a script that takes none never
        // sets up the offscreen renderer.
        if (!snapshot)
            snapshot = std::make_unique<render::Snapshot>(p.stage().stageWidth(),
                                                          p.stage().stageHeight(), cache);
        if (!snapshot->ok()) return false;
        snapshot->draw(p.stage());
        return snapshot->writePng(file.is_absolute() ? file : folder / file);
    };
    // Web requests go out and answer only while the script waits for them.
    std::unique_ptr<Web> web;
    if (config.attachWeb) {
        web = std::make_unique<Web>(player, WebPlatform{}, true);
        web->probeUrl = cmd.probeUrl;
        web->storeServer = cmd.storeServer;
        driver.web = web.get();
        config.attachWeb(web.get());
    }
    // The web and the program are attached before start, so that the first frame already finds
    // them.
    if (config.attach) config.attach(player);
    player.start();
    const int status = driver.runFile(cmd.script);
    // Both are let go while the player and the web still exist; these locals are destroyed only
    // when the function returns.
    if (config.attachWeb) config.attachWeb(nullptr);
    if (config.detach) config.detach();
    return status;
}

// The pack check on its own: the pack for the stage's size against the
// artwork, every missing picture named.
int checkPack(const CommandLine& cmd, const AppConfig& config) {
    auto book = loadBook(cmd, config);
    if (!book) return 3;
    // Tested here because a build with sources would accept an empty folder in usePicturePacks and
    // install nothing, leaving no pack to describe below.
    if (cmd.packs.empty() && config.defaultPacks.empty()) {
        std::cerr << "fumbo: --check-pack needs --packs DIR\n";
        return 2;
    }
    // Strict, so a true result means that a complete pack is installed and picturePack() can be
    // read.
    if (!usePicturePacks(cmd, config, *book, book->library->stage.width,
                         book->library->stage.height, true))
        return 1;
    const auto pack = render::picturePack();
    std::cout << pack->file().string() << ": " << pack->count() << " pictures, none missing for "
              << pack->outputWidth() << " x " << pack->outputHeight() << "\n";
    return 0;
}

// The order of the tests sets the precedence: help comes before the pack check, which comes before
// a headless run, and the window is tried last.
int runApp(const std::vector<std::string>& args, const AppConfig& config) {
    auto cmd = parseCommandLine(args);
    if (!cmd) return 2;
    if (cmd->help) {
        std::cout << usage();
        return 0;
    }
    if (cmd->checkPack) return checkPack(*cmd, config);
    if (cmd->headless) return runHeadless(*cmd, config);
    const DesktopOutcome desktop = runDesktop(*cmd, config);
    // A broken book or an unusable pack also counts as opened, with status 3, so the demo is not
    // started for those failures.
    if (desktop.opened) return desktop.status;
    // No display: say so, and play the demo scenario headless instead.
    CommandLine demo = *cmd;
    // The copy keeps the other options, such as --assets and --lang, and replaces any script given
    // with the demo's.
    demo.headless = true;
    demo.script = config.demoScript;
    std::cerr << "fumbo: no display available (" << desktop.why
              << "); playing the demo scenario headless (" << config.demoScript.string()
              << "), screenshots in " << std::filesystem::absolute(screensFolder(demo)).string()
              << "/\n";
    // Loads the book afresh, since nothing from the window's attempt is handed over.
    return runHeadless(demo, config);
}

}  // namespace host
