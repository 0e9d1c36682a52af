// The monkey on the real book, headless:
//
//   monkey --seed N --events M [--trace] [--walk-frames N] [--box-hits] [--assets DIR]
//
// Exit status 0 when every check held, 1 when one failed (the seed, the
// event and the last actions are printed), 2 for wrong arguments.
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tools/monkey/monkey.h"

namespace {

// The whole text must be a number: "12x" stops at the x and is refused, as is "-5". An empty text
// needs its own test because there the end pointer already stands on the closing zero. out is
// written even on failure, so use it only when this returns true.
bool number(const std::string& s, long& out) {
    char* end = nullptr;
    out = std::strtol(s.c_str(), &end, 10);
    return !s.empty() && *end == '\0' && out >= 0;
}

int usage() {
    std::cerr << "usage: monkey --seed N --events M [--trace] [--walk-frames N] [--box-hits] "
                 "[--assets DIR]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    monkey::MonkeyOptions options;
    monkey::SessionOptions session;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        long v = 0;
        // Tested before args[i + 1] is read in each branch. An option with its value missing or
        // malformed matches no branch and ends in usage().
        const bool hasValue = i + 1 < args.size();
        if (a == "--seed" && hasValue && number(args[i + 1], v)) {
            options.seed = unsigned(v);
            ++i;
        } else if (a == "--events" && hasValue && number(args[i + 1], v)) {
            options.events = v;
            ++i;
        } else if (a == "--walk-frames" && hasValue && number(args[i + 1], v)) {
            options.walkFrames = v;
            ++i;
        } else if (a == "--assets" && hasValue) {
            // Takes the next argument whatever it looks like, even another option.
            session.assets = args[++i];
        } else if (a == "--trace") {
            options.trace = true;
        } else if (a == "--box-hits") {
            session.paintedHitTest = false;
        } else {
            return usage();
        }
    }
    // Done after the loop, so the order of the options does not matter; book and monkey run from
    // the same seed.
    session.seed = options.seed;
    // Started before the book is built, so the time printed includes building it.
    const auto t0 = std::chrono::steady_clock::now();
    try {
        monkey::BookSession book(session);
        // Keeps a reference to the book, so it must be declared after it and be destroyed first.
        monkey::Monkey m(book, options);
        const monkey::MonkeyReport r = m.run();
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        // Every screen of the book, to show which the storm reached.
        std::vector<std::string> screens{book.map().menuLabel};
        // These names are looked up in the visits, whose keys come from where(), so both must be
        // spelled alike, such as a title followed by " page 3". Pages and games count from 1.
        for (const monkey::Section& s : book.map().sections)
            for (int n = 1; n <= s.frames; ++n)
                screens.push_back(s.title() + (s.story() ? " page " : " game ") +
                                  std::to_string(n));
        int reached = 0;
        std::string missed;
        for (const auto& s : screens) {
            // count() only looks, whereas indexing would add the missing screen to the map.
            if (r.visits.count(s))
                ++reached;
            else
                missed += " [" + s + "]";
        }
        // Book time is cut to whole seconds: 61999 ms prints as 61.
        std::cout << "monkey: passed, seed " << options.seed << ": " << r.events << " events, "
                  << r.frames << " frames (" << long(r.virtualMs / 1000) << " s of book time) in "
                  << wall << " s\n"
                  << "  " << r.menuReturns << " returns to the menu, " << r.backPresses
                  << " back presses answered no, " << r.screensLeft << " screens left behind\n"
                  << "  census at the menu: " << r.baseline.str() << "\n"
                  << "  screens reached: " << reached << " of " << screens.size()
                  << (missed.empty() ? "" : ", not:" + missed) << "\n"
                  << "  then every page entered and paged through, every game shown\n";
        return 0;
    } catch (const monkey::Failure& f) {
        // The message from fail() already names the seed and the last actions, so only the replay
        // command is added.
        std::cerr << "monkey: FAILED, " << f.what() << "\nreplay: monkey --seed " << options.seed
                  << " --events " << options.events << " --trace\n";
        return 1;
    } catch (const std::exception& e) {
        // Other exceptions did not pass through fail(), so the seed is added here.
        std::cerr << "monkey: FAILED, seed " << options.seed << ": " << e.what()
                  << "\nreplay: monkey --seed " << options.seed << " --events " << options.events
                  << " --trace\n";
        return 1;
    }
}
