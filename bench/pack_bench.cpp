// The device build against the full build: one program built in both, run
// in each, printing the same figures so that the two can be set side by
// side (README, "The device build").
//
//   build/…/bench/pack_bench [--packs DIR] [--cores N] [--each]
//
// - start-up: a new process of this program, from its start to the first
//   drawn frame of the logo (the artwork loaded, the pack's index read),
//   median of 9;
// - page turns: every section entered from the menu, then every page turned
//   to with the next button, and the menu from a story's first page, each timed as its set-up plus
//   its first drawn frame (every look of it drawn then: from the sources, or read from the pack),
//   in a process that has drawn nothing before; median and worst;
//   the turns over the budget are named (with --each, every turn);
// - resident memory after every screen was shown.
// 1280 x 800, software composing. With --packs the pictures come from the
// pack of that folder (the device build needs it; the full build draws from
// the sources without it).
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "bench/bench_process.h"
#include "render/pictures.h"
#include "render/snapshot.h"
#include "render/source_art.h"
#include "tools/monkey/book_session.h"

extern char** environ;

namespace {

constexpr int kWidth = 1280, kHeight = 800;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr int kStartRuns = 9;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

bool usePacks(const std::string& folder) {
    if (folder.empty()) return render::haveSources();
    return bench::usePackOf(folder, kWidth, kHeight, "pack_bench");
}

// The child of the start-up figure: the book up to its first drawn frame.
int firstFrame() {
    monkey::SessionOptions o;
    o.paintedHitTest = false;
    monkey::BookSession book(o);
    render::Snapshot snap(kWidth, kHeight, std::make_shared<render::RasterCache>());
    book.frames(1);
    snap.draw(book.player().stage());
    return 0;
}

double startUp(const std::string& exe, const std::string& packs) {
    std::vector<double> times;
    for (int i = 0; i < kStartRuns; ++i) {
        std::vector<std::string> args{exe, "--first-frame"};
        if (!packs.empty()) args.insert(args.end(), {"--packs", packs});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const auto t0 = Clock::now();
        pid_t pid = 0;
        if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 0;
        int status = 0;
        waitpid(pid, &status, 0);
        times.push_back(msSince(t0));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Turn {
    std::string screen;
    double ms = 0;
};

std::vector<Turn> pageTurns() {
    monkey::SessionOptions o;
    o.paintedHitTest = false;
    monkey::BookSession book(o);
    render::Snapshot snap(kWidth, kHeight, std::make_shared<render::RasterCache>());
    auto draw = [&] { snap.draw(book.player().stage()); };
    book.waitForMenu();
    book.frames(30);
    draw();
    std::vector<Turn> turns;
    auto timed = [&](const std::string& name, auto&& turn) {
        const auto t0 = Clock::now();
        turn();
        book.frames(1);
        draw();
        turns.push_back({name, msSince(t0)});
        book.frames(30);
        draw();
    };
    for (const monkey::Section& s : book.map().sections) {
        timed(s.title() + (s.story() ? " page 1" : " game 1"), [&] { book.enter(s); });
        for (int n = 2; n <= s.frames; ++n) {
            const std::string name =
                s.title() + (s.story() ? " page " : " game ") + std::to_string(n);
            if (s.story()) {
                auto next = book.find("nextBtn");
                if (!next) throw monkey::Failure("no next button before " + name);
                timed(name, [&] { book.tap(*next); });
            } else {
                timed(name, [&] { book.sectionClip(s)->gotoAndStop(n); });
            }
        }
        book.returnToMenu();
        book.frames(30);
        draw();
    }
    // The menu, from a story's first page.
    if (!book.map().stories().empty()) {
        book.enter(*book.map().stories().front());
        book.frames(30);
        draw();
        auto prev = book.find("prevBtn");
        if (!prev) throw monkey::Failure("no previous button on a story's first page");
        timed("menu", [&] { book.tap(*prev); });
    }
    return turns;
}

}  // namespace

int main(int argc, char** argv) {
    std::string packs;
    bool child = false;
    bool each = false;  // every page turn, not only those over the budget
    int cores = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--packs" && i + 1 < argc) {
            packs = argv[++i];
        } else if (a == "--cores" && i + 1 < argc) {
            cores = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--each") {
            each = true;
        } else if (a == "--first-frame") {
            child = true;
        } else {
            std::cerr << "usage: pack_bench [--packs DIR] [--cores N] [--each]\n";
            return 2;
        }
    }
    if (!usePacks(packs)) return 1;
    if (child) return firstFrame();

    // Pinned to cores of its own, as the other benchmarks are.
    bench::pinToCores(cores);
    const std::string exe = bench::selfProgram(argv[0]);
    const double start = startUp(exe, packs);
    std::vector<Turn> turns;
    try {
        turns = pageTurns();
    } catch (const std::exception& e) {
        std::cerr << "pack_bench: " << e.what() << "\n";
        return 1;
    }
    const double rss = double(monkey::residentBytes()) / (1 << 20);
    std::vector<double> ms;
    for (const Turn& t : turns) ms.push_back(t.ms);
    std::sort(ms.begin(), ms.end());
    const auto worst = std::max_element(turns.begin(), turns.end(),
                                        [](const Turn& a, const Turn& b) { return a.ms < b.ms; });
    const char* build = render::haveSources() ? "full" : "device";
    const auto pack = render::picturePack();
    std::printf("%s build, pictures %s\n", build,
                pack ? pack->file().c_str() : "drawn from their sources");
    std::printf("start-up to the first logo frame: %.1f ms (%.2f budgets)\n", start,
                start / kBudgetMs);
    std::printf("page turns (%zu): median %.1f ms (%.2f), worst %.1f ms (%.2f, %s)\n", turns.size(),
                ms[ms.size() / 2], ms[ms.size() / 2] / kBudgetMs, worst->ms, worst->ms / kBudgetMs,
                worst->screen.c_str());
    int over = 0;
    for (const Turn& t : turns) over += t.ms > kBudgetMs;
    std::printf("page turns over the budget: %d of %zu\n", over, turns.size());
    for (const Turn& t : turns)
        if (each || t.ms > kBudgetMs)
            std::printf("  %s %.1f ms (%.2f)\n", t.screen.c_str(), t.ms, t.ms / kBudgetMs);
    if (pack)
        std::printf("pictures read from the pack: %zu at their scale, %zu rescaled\n",
                    pack->exactFinds(), pack->rescaledFinds());
    std::printf("resident memory after every screen: %.0f MB\n", rss);
    return 0;
}
