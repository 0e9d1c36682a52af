#include "hosts/app.h"

#include <cstdlib>
#include <iostream>
#include <sstream>

#include "hosts/scenario.h"

namespace host {

std::string usage() {
    return "usage: fumbo [options]\n"
           "  --headless --script FILE  play a scenario without window or sound device\n"
           "  --lang CODE               primary device language (default: the system's, or en)\n"
           "  --languages LIST          ordered device languages, comma separated\n"
           "  --no-accelerometer        the device has no accelerometer\n"
           "  --seed N                  seed of the random numbers (headless)\n"
           "  --assets DIR              folder of the book's assets\n"
           "  --screens DIR             where the demo scenario writes its screenshots\n"
           "  --fullscreen              fill the screen\n"
           "  --quiet                   no trace lines on standard error\n"
           "  --help                    this text\n";
}

std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cmd;
    auto fail = [](const std::string& msg) -> std::optional<CommandLine> {
        std::cerr << "fumbo: " << msg << "\n" << usage();
        return std::nullopt;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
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
            if (v.empty() || *end) return fail("--seed needs a number");
            cmd.seed = static_cast<unsigned>(n);
        } else if (a == "--assets") {
            if (!value(v)) return fail("--assets needs a folder");
            cmd.assets = v;
        } else if (a == "--screens") {
            if (!value(v)) return fail("--screens needs a folder");
            cmd.screens = v;
        } else if (a == "--fullscreen") {
            cmd.fullscreen = true;
        } else if (a == "--quiet") {
            cmd.quiet = true;
        } else if (a == "--help" || a == "-h") {
            cmd.help = true;
        } else {
            return fail("unknown option " + a);
        }
    }
    if (cmd.headless && cmd.script.empty()) return fail("--headless needs --script FILE");
    return cmd;
}

int runHeadless(const CommandLine& cmd, const AppConfig& config) {
    const auto assets = cmd.assets.empty() ? config.defaultAssets : cmd.assets;
    std::shared_ptr<const rt::Library> library;
    try {
        library = rt::loadLibrary(assets / "artwork");
    } catch (const std::exception& e) {
        std::cerr << "fumbo: broken artwork: " << e.what() << "\n";
        return 3;
    }
    rt::ClassRegistry classes;
    if (config.registerClasses) config.registerClasses(classes);
    const auto problems = rt::checkClasses(*library, classes);
    if (!problems.empty()) {
        for (auto& p : problems) std::cerr << "fumbo: artwork lacks " << p << "\n";
        return 3;
    }
    rt::PlayerOptions options;
    options.assetRoot = assets;
    options.language = cmd.lang.value_or("en");
    if (cmd.languages) options.languages = *cmd.languages;
    options.accelerometer = cmd.accelerometer;
    options.seed = cmd.seed;
    rt::Player player(library, std::move(classes), options);
    ScenarioDriver driver(player, std::cout, std::cerr);
    player.start();
    return driver.runFile(cmd.script);
}

int runApp(const std::vector<std::string>& args, const AppConfig& config) {
    auto cmd = parseCommandLine(args);
    if (!cmd) return 2;
    if (cmd->help) {
        std::cout << usage();
        return 0;
    }
    if (cmd->headless) return runHeadless(*cmd, config);
    // The desktop window is not part of this build yet: play the demo instead.
    std::cerr << "fumbo: no window host in this build; playing the demo scenario headless ("
              << config.demoScript.string() << ")\n";
    CommandLine demo = *cmd;
    demo.headless = true;
    demo.script = config.demoScript;
    return runHeadless(demo, config);
}

}  // namespace host
