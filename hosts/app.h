// The command line of the book's program and the choice of host.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "runtime/artwork.h"

namespace host {

struct CommandLine {
    bool headless = false;
    std::filesystem::path script;
    std::optional<std::string> lang;
    std::optional<std::vector<std::string>> languages;
    bool accelerometer = true;
    unsigned seed = 0;
    std::filesystem::path assets;  // asset root; empty: the default
    std::filesystem::path screens;  // where the demo writes its screenshots
    bool fullscreen = false;
    bool quiet = false;
    bool help = false;
};

// Parses the arguments; returns nullopt (after a message on standard error) when they are wrong.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args);
std::string usage();

struct AppConfig {
    std::function<void(rt::ClassRegistry&)> registerClasses;  // the program's behaviour classes
    std::filesystem::path defaultAssets;
    std::filesystem::path demoScript;  // played headless when no display is available
};

// Runs the program: headless with a script, or in a window (falling back
// to the demo scenario headless when no display is available). Returns the
// process exit status.
int runApp(const std::vector<std::string>& args, const AppConfig& config);

// Runs a script headless against the artwork of an asset root.
int runHeadless(const CommandLine& cmd, const AppConfig& config);

}  // namespace host
