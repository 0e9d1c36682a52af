// The soak: every story page and every bonus game visited round after
// round, headless, with each hotspot on it tapped once.
//
//   soak [--rounds N] [--frames N] [--tolerance PERCENT] [--assets DIR]
//
// At every return to the menu the live display objects, listeners, timers
// and accelerometers must equal those of the first arrival, and every page
// left behind must be gone. Resident memory after the first round and
// after the last must differ by less than the tolerance (2 % unless told).
// Exit status 0 when all held, 1 when not, 2 for wrong arguments.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "tools/monkey/book_session.h"

namespace {

bool number(const std::string& s, double& out) {
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && *end == '\0' && out >= 0;
}

double mb(std::size_t bytes) {
    return double(bytes) / (1024.0 * 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
    long rounds = 200, framesPerScreen = 4;
    double tolerance = 2;
    monkey::SessionOptions session;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        double v = 0;
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--rounds" && hasValue && number(args[i + 1], v) && v >= 1) {
            rounds = long(v);
            ++i;
        } else if (args[i] == "--frames" && hasValue && number(args[i + 1], v)) {
            framesPerScreen = long(v);
            ++i;
        } else if (args[i] == "--tolerance" && hasValue && number(args[i + 1], v)) {
            tolerance = v;
            ++i;
        } else if (args[i] == "--assets" && hasValue) {
            session.assets = args[++i];
        } else {
            std::cerr
                << "usage: soak [--rounds N] [--frames N] [--tolerance PERCENT] [--assets DIR]\n";
            return 2;
        }
    }
    const auto t0 = std::chrono::steady_clock::now();
    auto seconds = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    };
    long round = 0;
    try {
        monkey::BookSession book(session);
        book.waitForMenu();
        book.frames(monkey::kMenuSettleFrames);
        const monkey::Census baseline = book.census();
        std::size_t screens = 0;
        for (const auto& s : book.map().sections) screens += std::size_t(s.frames);
        std::cout << "soak: " << rounds << " rounds of " << screens
                  << " screens; census at the menu: " << baseline.str() << "\n";
        std::size_t rssFirst = 0, heapFirst = 0;
        for (round = 1; round <= rounds; ++round) {
            book.walkEveryScreen(baseline, framesPerScreen, [&] {
                book.tapHotspots();
                book.frames(framesPerScreen);
            });
            if (round == 1) {
                rssFirst = monkey::residentBytes();
                heapFirst = monkey::heapBytes();
            }
            if (round == 1 || round % 20 == 0 || round == rounds)
                std::cout << "  round " << round << ": resident " << mb(monkey::residentBytes())
                          << " MB, heap " << mb(monkey::heapBytes()) << " MB, " << seconds()
                          << " s\n";
        }
        const std::size_t rssLast = monkey::residentBytes(), heapLast = monkey::heapBytes();
        const double growth = 100.0 * (double(rssLast) - double(rssFirst)) / double(rssFirst);
        const double heapGrowth =
            100.0 * (double(heapLast) - double(heapFirst)) / double(heapFirst);
        std::cout << "soak: " << rounds * long(screens) << " visits in " << seconds()
                  << " s; resident " << mb(rssFirst) << " MB after round 1, " << mb(rssLast)
                  << " MB after round " << rounds << " (" << growth << " %); heap " << mb(heapFirst)
                  << " MB, " << mb(heapLast) << " MB (" << heapGrowth << " %)\n";
        if (std::abs(growth) >= tolerance) {
            std::cerr << "soak: FAILED, resident memory changed by " << growth << " % (limit "
                      << tolerance << " %)\n";
            return 1;
        }
        std::cout << "soak: passed\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "soak: FAILED in round " << round << ": " << e.what() << "\n";
        return 1;
    }
}
