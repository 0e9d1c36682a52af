// The book's own benchmarks, at 1280 x 800 on one core with the software
// renderer: for every screen the book has (found by walking its main
// timeline, so new pages are measured when they land) the cost of turning
// to it (its set-up plus its first drawn frame) and of a steady frame on
// it, and the start-up from process start to the first drawn frame of the
// logo. A table with the 60 Hz budget beside each figure is printed last.
//
//   build/bench/book_bench [--benchmark_filter=...] [--cores=N] [--packs=DIR]
//
// With --packs the pictures come from the picture pack of DIR for 1280 x
// 800 (as the program run.sh builds draws them), else from their sources.
//
// A page turn is timed three times: cold, the first time the screen is ever
// shown in the process (every look of it rasterised then, with an empty
// disk cache); on a second run, the first time in a new process whose disk
// cache the first run filled; and warm, with its looks already drawn, as
// the window host's warm-up workers have them drawn ahead of the turn.
// Resident memory is read after each walk through every screen.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/devices.h"
#include "bench/bench_process.h"
#include "render/cache.h"
#include "render/disk_cache.h"
#include "render/pictures.h"
#include "render/snapshot.h"
#include "render/warmup.h"
#include "runtime/player.h"
#include "shell/book.h"
#include "tools/monkey/book_session.h"

extern char** environ;

namespace {

constexpr int kWidth = 1280, kHeight = 800;
constexpr double kBudgetMs = 1000.0 / 60.0;
constexpr double kTurnTargetMs = 8, kFrameTargetMs = 1.5, kStartTargetMs = 250;

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The book with an offscreen output of the window's size.
struct Bench {
    monkey::BookSession book;
    std::shared_ptr<render::RasterCache> cache = std::make_shared<render::RasterCache>();
    render::Snapshot snap;
    explicit Bench(const monkey::SessionOptions& o, std::shared_ptr<render::DiskCache> disk = {})
        : book(o), snap(kWidth, kHeight, withDisk(cache, std::move(disk))) {}
    static std::shared_ptr<render::RasterCache> withDisk(std::shared_ptr<render::RasterCache> c,
                                                         std::shared_ptr<render::DiskCache> d) {
        if (d) c->setDisk(std::move(d));
        return c;
    }
    void draw() { snap.draw(book.player().stage()); }
};

monkey::SessionOptions benchOptions() {
    monkey::SessionOptions o;
    o.paintedHitTest = false;  // taps aim at buttons' centres; no rasters for hit tests
    return o;
}

// One screen: how to get to the screen before it, and the turn to it.
struct Screen {
    std::string name;
    std::function<void(Bench&)> before;  // from the menu to the screen before it
    std::function<void(Bench&)> turn;    // the turn itself
};

void tapNamed(Bench& b, const char* name) {
    auto obj = b.book.find(name);
    if (!obj) throw monkey::Failure(std::string("no ") + name + " on " + b.book.where());
    b.book.tap(*obj);
}

std::vector<Screen> screensOf(const monkey::BookMap& map) {
    std::vector<Screen> out;
    if (!map.stories().empty())
        out.push_back({"menu (from a story's page 1)",
                       [first = *map.stories().front()](Bench& b) { b.book.enter(first); },
                       [](Bench& b) { tapNamed(b, "prevBtn"); }});
    for (const monkey::Section& s : map.sections) {
        for (int n = 1; n <= s.frames; ++n) {
            const std::string name =
                s.title() + (s.story() ? " page " : " game ") + std::to_string(n);
            if (s.story()) {
                out.push_back({name,
                               [s, n](Bench& b) {
                                   if (n == 1) return;
                                   b.book.enter(s);
                                   for (int k = 1; k < n - 1; ++k) tapNamed(b, "nextBtn");
                               },
                               [s, n](Bench& b) {
                                   if (n == 1)
                                       b.book.enter(s);
                                   else
                                       tapNamed(b, "nextBtn");
                               }});
            } else {
                out.push_back({name,
                               [s, n](Bench& b) {
                                   if (n == 1) return;
                                   b.book.enter(s);
                                   b.book.sectionClip(s)->gotoAndStop(n - 1);
                               },
                               [s, n](Bench& b) {
                                   if (n == 1)
                                       b.book.enter(s);
                                   else
                                       b.book.sectionClip(s)->gotoAndStop(n);
                               }});
            }
        }
    }
    return out;
}

struct Figures {
    std::optional<double> cold, secondRun, warm, steady, steadyP99;
    std::optional<double> coldNext;  // the frame after the first turn (what it left to draw)
    // The first turn once the warm-up has drawn ahead from the screen
    // before, as in the window; and how many looks the turn still drew.
    std::optional<double> ahead;
    int aheadMissed = 0;
    render::Renderer::Stats stats;  // of the last steady frame
};

// Resident memory of the process, in MB.
double residentMb() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    const int n = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return n == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1 << 20) : 0;
}

// The first turn to every screen, in a fresh process state: every look
// drawn as it is first needed, or read back from the disk cache. Returns
// the resident memory after the walk.
double coldTurns(const std::vector<Screen>& screens, std::map<std::string, Figures>& out,
                 std::shared_ptr<render::DiskCache> disk, bool secondRun) {
    Bench b(benchOptions(), disk);
    b.book.waitForMenu();
    b.draw();
    for (const Screen& s : screens) {
        b.book.returnToMenu();
        s.before(b);
        b.book.frames(2);
        b.draw();
        const auto t0 = Clock::now();
        s.turn(b);
        b.draw();
        (secondRun ? out[s.name].secondRun : out[s.name].cold) = msSince(t0);
        if (secondRun) continue;
        // The next frame draws what the first left for later (pictures
        // hidden under others), where no warm-up worker draws it ahead.
        const auto t1 = Clock::now();
        b.book.frames(1);
        b.draw();
        out[s.name].coldNext = msSince(t1);
    }
    if (disk) disk->flush();
    return residentMb();
}

// The first turn to every screen, in a fresh process state with an empty
// disk cache, as the window has it: on the screen before, the warm-up
// draws what it foresees (the screens next to it, what that screen left
// undrawn) and is given the time to finish, as a child's look at the page
// gives it; then the turn.
void aheadTurns(const std::vector<Screen>& screens, std::map<std::string, Figures>& out,
                std::shared_ptr<render::DiskCache> disk) {
    Bench b(benchOptions(), std::move(disk));
    render::Warmer warmer(b.cache);
    auto settle = [&] {
        warmer.warmAround(b.book.player(), kWidth, kHeight);
        std::vector<render::Warmer::Job> hidden;
        for (auto& [key, look] : b.snap.renderer().takeHidden())
            hidden.push_back({key, std::move(look)});
        warmer.submit(std::move(hidden));
        warmer.waitIdle();
    };
    b.book.waitForMenu();
    b.draw();
    settle();
    for (const Screen& s : screens) {
        b.book.returnToMenu();
        b.draw();
        settle();
        s.before(b);
        for (int i = 0; i < 2; ++i) {
            b.book.frames(1);
            b.draw();
            settle();
        }
        const auto t0 = Clock::now();
        s.turn(b);
        b.draw();
        out[s.name].ahead = msSince(t0);
        out[s.name].aheadMissed = b.snap.renderer().stats().rasterised;
    }
}

void warmTurn(benchmark::State& state, const Screen& s, Figures& out) {
    Bench b(benchOptions());
    b.book.waitForMenu();
    // Once to draw every look of it.
    s.before(b);
    s.turn(b);
    b.draw();
    std::vector<double> times;
    for (auto _ : state) {
        state.PauseTiming();
        b.book.returnToMenu();
        s.before(b);
        b.book.frames(2);
        b.draw();
        state.ResumeTiming();
        const auto t0 = Clock::now();
        s.turn(b);
        b.draw();
        times.push_back(msSince(t0));
    }
    out.warm = median(times);
    state.counters["median_ms"] = *out.warm;
}

void steadyFrame(benchmark::State& state, const Screen& s, Figures& out) {
    Bench b(benchOptions());
    b.book.waitForMenu();
    s.before(b);
    s.turn(b);
    for (int i = 0; i < 30; ++i) {
        b.book.frames(1);
        b.draw();
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        b.book.frames(1);
        b.draw();
        times.push_back(msSince(t0));
    }
    out.steady = median(times);
    out.stats = b.snap.renderer().stats();
    std::sort(times.begin(), times.end());
    out.steadyP99 = times.empty() ? 0 : times[std::min(times.size() - 1, times.size() * 99 / 100)];
    state.counters["median_ms"] = *out.steady;
}

// --- start-up ---

// In the child: the book loaded, started and its first frame (the logo)
// drawn, then gone at once (its teardown is no part of the start).
bool usePacks(const std::string& folder) {
    return bench::usePackOf(folder, kWidth, kHeight, "book_bench");
}

[[noreturn]] void startupChild(const char* packs) {
    if (packs && !usePacks(packs)) _exit(4);
    rt::ClassRegistry classes;
    registerBookClasses(classes);
    auto lib = rt::loadLibrary(monkey::BookSession::bookAssets() / "artwork");
    rt::PlayerOptions options;
    options.assetRoot = monkey::BookSession::bookAssets();
    rt::Player player(lib, std::move(classes), options, audio::makeHeadlessAudio());
    render::Snapshot snap(kWidth, kHeight, std::make_shared<render::RasterCache>());
    attachBook(player);
    player.start();
    snap.draw(player.stage());
    std::fflush(nullptr);
    _exit(snap.pixel(kWidth / 2, kHeight / 2) == 0x123456 ? 3 : 0);
}

void startup(benchmark::State& state, const std::string& self, std::string packs,
             std::optional<double>& out) {
    std::vector<double> times;
    for (auto _ : state) {
        char arg0[] = "book_bench";
        char arg1[] = "--startup-child";
        char* argv[] = {arg0, arg1, packs.empty() ? nullptr : packs.data(), nullptr};
        pid_t pid = 0;
        const auto t0 = Clock::now();
        if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start the child");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        times.push_back(msSince(t0));
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the child failed");
            break;
        }
    }
    out = median(times);
    state.counters["median_ms"] = *out;
}

std::string cell(const std::optional<double>& v, double target) {
    if (!v) return "not run";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.2f%s", *v, *v > target ? " (over)" : "");
    return buf;
}

// --- rubbing ---

// A rubbing page rubbed on and on, one more circle painted into its reveal
// mask each frame: the steady frame after 10 circles and after 10,000, so a
// long rub is seen to cost the same per frame at its end as at its start.
// The rub goes to and fro around a point, clear of enough checkpoints for
// the page to stay unsolved (a solved page hides what is rubbed).
struct Rub {
    const char* screen;  // as screensOf names it
    const char* first;   // tapped before the rub (the spray), or null
    const char* handle;  // what the finger rubs with
    rt::Point centre;
    double halfWidth;
};
constexpr Rub kRubs[] = {
    {"histoire002 page 4", "ACTproduitPage04", "chiffon", {580, 320}, 80},
    {"histoire002 page 6", nullptr, "fumboPage06", {650, 600}, 150},
};
constexpr int kRubCounts[] = {10, 10000};

void rubFrame(benchmark::State& state, const Screen& s, const Rub& rub, int circles,
              std::optional<double>& out) {
    Bench b(benchOptions());
    b.book.waitForMenu();
    s.before(b);
    s.turn(b);
    b.book.frames(2);
    if (rub.first) tapNamed(b, rub.first);
    b.book.frames(1);
    auto handle = b.book.find(rub.handle);
    auto mask = std::dynamic_pointer_cast<rt::Shape>(b.book.find("fumboMaskClip"));
    if (!handle || !mask) {
        state.SkipWithError("not a rubbing page");
        return;
    }
    rt::Player& p = b.book.player();
    constexpr int kFinger = 4242;
    constexpr double kStep = 15;  // about one circle a move
    p.touchBegin(kFinger, handle->getBounds(nullptr).centre());
    rt::Point at = rub.centre;
    p.touchMove(kFinger, at);
    double dir = 1;
    auto rubOn = [&] {
        if (std::abs(at.x + dir * kStep - rub.centre.x) > rub.halfWidth) dir = -dir;
        at.x += dir * kStep;
        p.touchMove(kFinger, at);
    };
    // A turn may paint nothing (the step left over from the last circle);
    // many in a row mean the rub has stopped painting.
    for (int idle = 0; mask->commands().size() < std::size_t(circles);) {
        const std::size_t before = mask->commands().size();
        rubOn();
        idle = mask->commands().size() == before ? idle + 1 : 0;
        if (idle > 100) {
            state.SkipWithError("the rub paints nothing");
            return;
        }
    }
    for (int i = 0; i < 5; ++i) {
        b.book.frames(1);
        b.draw();
    }
    std::vector<double> times;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        rubOn();
        b.book.frames(1);
        b.draw();
        times.push_back(msSince(t0));
    }
    p.touchEnd(kFinger, at);
    out = median(times);
    state.counters["median_ms"] = *out;
    state.counters["circles"] = double(mask->commands().size());
    state.counters["mask_updates"] = b.snap.renderer().stats().maskUpdates;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--startup-child") == 0)
        startupChild(argc > 2 ? argv[2] : nullptr);
    // One core, as the targets are stated; --cores=N gives N (from the one
    // it runs on), for the threads that rasterise a page shown first.
    int cores = 1;
    std::string packs;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--cores=", 8) == 0) cores = std::max(1, std::atoi(argv[i] + 8));
        if (std::strncmp(argv[i], "--packs=", 8) == 0) packs = argv[i] + 8;
    }
    if (!packs.empty() && !usePacks(packs)) return 1;
    const int taken = bench::pinToCores(cores);
    const bool pinned = taken > 0;
    const std::string exe = bench::selfProgram(argv[0]);

    std::vector<Screen> screens;
    {
        monkey::BookSession probe(benchOptions());
        screens = screensOf(probe.map());
    }
    std::map<std::string, Figures> figures;
    std::optional<double> start;
    // A disk cache of its own, emptied first and removed at the end.
    const std::string diskDir = "/tmp/fumbo_book_bench_rasters_" + std::to_string(::getpid());
    double rssFirst = 0, rssSecond = 0;
    std::size_t diskBytes = 0;
    try {
        auto disk = std::make_shared<render::DiskCache>(diskDir);
        rssFirst = coldTurns(screens, figures, disk, false);
        rssSecond = coldTurns(screens, figures, disk, true);
        aheadTurns(screens, figures, std::make_shared<render::DiskCache>(diskDir + "_ahead"));
        diskBytes = disk->bytes();
    } catch (const std::exception& e) {
        std::cerr << "book_bench: " << e.what() << "\n";
        return 1;
    }
    benchmark::RegisterBenchmark("startup_to_first_logo_frame",
                                 [&](benchmark::State& s) { startup(s, exe, packs, start); })
        ->Iterations(15)
        ->Unit(benchmark::kMillisecond);
    for (const Screen& s : screens) {
        benchmark::RegisterBenchmark(
            ("turn/" + s.name).c_str(),
            [&s, &figures](benchmark::State& st) { warmTurn(st, s, figures[s.name]); })
            ->Iterations(20)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            ("frame/" + s.name).c_str(),
            [&s, &figures](benchmark::State& st) { steadyFrame(st, s, figures[s.name]); })
            ->Iterations(120)
            ->Unit(benchmark::kMillisecond);
    }
    std::map<std::string, std::optional<double>> rubs;  // "screen/circles"
    for (const Rub& rub : kRubs)
        for (const Screen& s : screens)
            if (s.name == rub.screen)
                for (int circles : kRubCounts) {
                    const std::string key = s.name + "/" + std::to_string(circles);
                    benchmark::RegisterBenchmark(
                        ("rub/" + key).c_str(),
                        [&s, &rub, circles, &out = rubs[key]](benchmark::State& st) {
                            rubFrame(st, s, rub, circles, out);
                        })
                        ->Iterations(120)
                        ->Unit(benchmark::kMillisecond);
                }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf(
        "\n%s, 1280 x 800, software renderer, pictures %s; ms, budget of a 60 Hz frame %.1f ms\n\n",
        pinned ? (std::to_string(taken) + (taken == 1 ? " core" : " cores")).c_str() : "unpinned",
        packs.empty() ? "drawn from their sources" : ("from the pack in " + packs).c_str(),
        kBudgetMs);
    std::printf(
        "| screen | page turn, first time | the frame after it | first time, warm-up ahead "
        "(looks it missed) | first time, second run (disk cache) | page turn, looks drawn "
        "ahead | steady frame (median) | steady frame (p99) | objects / quads / scaled or "
        "turned / pixels composed, last steady frame |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|\n");
    std::string worst;
    double worstCost = -1;
    for (const Screen& s : screens) {
        const Figures& f = figures[s.name];
        std::printf("| %s | %s | %s | %s (%d) | %s | %s | %s | %s | %d / %d / %d / %ld |\n",
                    s.name.c_str(), cell(f.cold, kBudgetMs).c_str(),
                    cell(f.coldNext, kBudgetMs).c_str(), cell(f.ahead, kBudgetMs).c_str(),
                    f.aheadMissed, cell(f.secondRun, kTurnTargetMs).c_str(),
                    cell(f.warm, kTurnTargetMs).c_str(), cell(f.steady, kFrameTargetMs).c_str(),
                    cell(f.steadyP99, kFrameTargetMs).c_str(), f.stats.objects, f.stats.quads,
                    f.stats.scaled, f.stats.composed);
        const double cost = f.cold.value_or(0);
        if (cost > worstCost) {
            worstCost = cost;
            worst = s.name;
        }
    }
    std::printf("| target | %.1f (the frame budget) | %.1f | %.1f | %.0f | %.0f | %.1f | | |\n",
                kBudgetMs, kBudgetMs, kBudgetMs, kTurnTargetMs, kTurnTargetMs, kFrameTargetMs);
    std::printf(
        "\nstart-up, process start to the logo's first drawn frame (median of 15): %s (target "
        "%.0f)\n",
        cell(start, kStartTargetMs).c_str(), kStartTargetMs);
    std::printf("costliest first turn: %s (%.2f ms)\n", worst.c_str(), worstCost);
    std::printf(
        "resident memory after visiting every screen: %.0f MB (first run), %.0f MB (second run); "
        "raster cache budget %zu MB; disk cache %zu KB\n",
        rssFirst, rssSecond, render::RasterCache::kDefaultBudget >> 20, diskBytes >> 10);
    std::error_code ec;
    std::filesystem::remove_all(diskDir, ec);
    std::filesystem::remove_all(diskDir + "_ahead", ec);
    if (!rubs.empty()) {
        std::printf(
            "\n| rubbing page, one more circle a frame | steady frame after 10 circles | after "
            "10,000 | change |\n|---|---|---|---|\n");
        for (const Rub& rub : kRubs) {
            const auto& few = rubs[std::string(rub.screen) + "/10"];
            const auto& many = rubs[std::string(rub.screen) + "/10000"];
            std::string change = "not run";
            if (few && many && *few > 0) {
                char buf[32];
                std::snprintf(buf, sizeof buf, "%+.0f %%", 100 * (*many - *few) / *few);
                change = buf;
            }
            std::printf("| %s | %s | %s | %s |\n", rub.screen, cell(few, kFrameTargetMs).c_str(),
                        cell(many, kFrameTargetMs).c_str(), change.c_str());
        }
    }
    return 0;
}
