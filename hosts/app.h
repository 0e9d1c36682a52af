// The command line of the book's program and the choice of host.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/artwork.h"
#include "runtime/audio_device.h"
#include "runtime/player.h"

namespace host {

class Web;

struct CommandLine {
    bool headless = false;
    std::filesystem::path script;
    std::optional<std::string> lang;
    std::optional<std::vector<std::string>> languages;
    bool accelerometer = true;
    unsigned seed = 0;
    std::filesystem::path assets;   // asset root; empty: the default
    std::filesystem::path screens;  // where the demo writes its screenshots
    bool fullscreen = false;
    // Where drawn pictures are kept between runs; empty: in the window the
    // user's preference folder, headless nowhere; "off": nowhere.
    std::filesystem::path rasterCache;
    bool quiet = false;
    // In the window, every frame whose work (the book's tick, drawing and
    // presenting) takes this many ms or more is named on standard error.
    std::optional<double> slowFrames;
    bool help = false;
    bool checkPack = false;
    // The folder of picture packs to draw from; empty: the build's default
    // (the device build's; the full build draws from the sources).
    std::filesystem::path packs;
    // The store promotion's addresses instead of the build settings.
    std::optional<std::string> probeUrl;
    std::optional<std::string> storeServer;
};

// Parses the arguments; returns nullopt (after a message on standard error) when they are wrong.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args);
std::string usage();

struct AppConfig {
    std::function<void(rt::ClassRegistry&)> registerClasses;  // the program's behaviour classes
    std::filesystem::path defaultAssets;
    std::filesystem::path demoScript;    // played headless when no display is available
    std::filesystem::path defaultPacks;  // picture packs when --packs is not given
    // The sound output of headless runs; empty: no sound, each playback
    // lasting its file's real length.
    std::function<std::unique_ptr<rt::AudioDevice>()> headlessAudio;
    // Runs on a new player before its first frame (the book binds its
    // sound catalogues there).
    std::function<void(rt::Player&)> attach;
    // Runs before the player ends (the book lets go of it there).
    std::function<void()> detach;
    // Hands the program the device's web (null: let go of it); a host
    // without it makes no web requests.
    std::function<void(Web*)> attachWeb;
};

// Runs the program: headless with a script, or in a window (falling back
// to the demo scenario headless when no display is available). Returns the
// process exit status.
int runApp(const std::vector<std::string>& args, const AppConfig& config);

// Runs a script headless against the artwork of an asset root.
int runHeadless(const CommandLine& cmd, const AppConfig& config);

// The book's artwork with its behaviour classes, checked against each other.
struct Book {
    std::shared_ptr<const rt::Library> library;
    rt::ClassRegistry classes;
    std::filesystem::path assets;
    std::shared_ptr<const rt::Files> files;  // what the assets are read through
};
// Loads the book, its assets read through SDL's file abstraction; nullopt
// (after saying why on standard error) for broken artwork, which is exit
// status 3.
std::optional<Book> loadBook(const CommandLine& cmd, const AppConfig& config);
// Draws from the picture pack of the folder the command line or the build
// names that suits an output of width x height, after checking it against
// the artwork. Strict (the device build, which has no other way to draw,
// and the pack check): false, after saying why on standard error, when
// there is no such pack or it lacks a picture of the artwork. Otherwise
// what the pack lacks is drawn from the sources (said once), and so is
// everything when the build's own folder holds no pack yet.
bool usePicturePacks(const CommandLine& cmd, const AppConfig& config, const Book& book, int width,
                     int height, bool strict = false);
// The player's options the command line gives.
rt::PlayerOptions playerOptions(const CommandLine& cmd, const std::filesystem::path& assets,
                                std::shared_ptr<const rt::Files> files = nullptr);
// Where screenshots with a relative path go: --screens DIR, else screens/
// in the current directory.
std::filesystem::path screensFolder(const CommandLine& cmd);

}  // namespace host
