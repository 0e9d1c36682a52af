// The renderer's benchmarks, at 1280 x 800 on one core: a steady frame of a
// busy screen (tick, flatten, compose) with the software renderer and with
// an accelerated one where there is a display; rasterising a whole page's
// art cold with its first frame; a reveal mask after 10 and after 10,000
// circles; heap allocations in a steady frame. The figures are printed
// beside their targets at the end.
//
//   build/bench/render_bench                 (pinned to one core)
//   xvfb-run -s "-screen 0 1280x800x24" build/bench/render_bench   (with the accelerated renderer)
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <SDL.h>

#include <malloc.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "render/raster.h"
#include "render/renderer.h"
#include "render/snapshot.h"
#include "render/warmup.h"
#include "runtime/player.h"
#include "runtime/svg_size.h"

// --- heap allocation counting ---
//
// Every malloc of the process passes through here, so that allocations made
// by SDL, cairo or the driver count too. Counting is switched on per thread
// around the measured code; the counter is per thread as well.
extern "C" {
// These are glibc's own allocators behind the public names. The replacements below call them
// directly: calling malloc from inside malloc would recurse without end, and looking the real one
// up with dlsym could itself allocate. Only the allocating side is replaced; free stays glibc's,
// which accepts these blocks because they come from its own heap.
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
}

namespace {
// Both have constant initial values, so a thread's first access runs no initialiser. That matters
// because the first access can happen inside malloc itself.
thread_local bool tCounting = false;
thread_local long tAllocations = 0;
inline void noteAllocation() {
    // Kept to a test and an increment: it runs on every allocation of the process, also outside
    // the measured code, and must not allocate.
    if (tCounting) ++tAllocations;
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
    noteAllocation();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t s) {
    noteAllocation();
    return __libc_calloc(n, s);
}
void* realloc(void* p, size_t n) {
    // A realloc counts as one allocation whatever it does: growing in place, moving or shrinking
    // all add one.
    noteAllocation();
    return __libc_realloc(p, n);
}
void* memalign(size_t a, size_t n) {
    noteAllocation();
    return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) {
    noteAllocation();
    return __libc_memalign(a, n);
}
int posix_memalign(void** out, size_t a, size_t n) {
    noteAllocation();
    // Unlike the others, posix_memalign hands back an error number and gives the block through
    // out, which is written only on success.
    void* p = __libc_memalign(a, n);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
}

namespace {

constexpr int kWidth = 1280, kHeight = 800;
const std::string kDrawings = std::string(ASSET_DIR) + "/artwork/drawings/";

// Heap allocations made by f on this thread.
template <class F>
long allocationsOf(F&& f) {
    // The counter starts from zero on each call, so calls must not be nested: an inner one would
    // wipe the outer count and switch counting off early. Work that f hands to other threads is
    // not seen, since flag and counter belong to the calling thread.
    tAllocations = 0;
    tCounting = true;
    f();
    tCounting = false;
    return tAllocations;
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// Nearest-rank percentile, without interpolation: the result is always one of the samples. v is
// taken by value because it is sorted here, and callers keep their samples in the order of the
// frames. For 600 samples, p = 0.5 gives 0.5 * 599 + 0.5 = 300, so index 300; p = 0.99 gives
// 593.51, so index 593; p = 1 gives 599.5, so index 599, the largest. An empty list gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// The samples are whole counts stored as doubles, and percentile returns one of them unchanged, so
// the casts to long lose nothing.
std::pair<long, long> typicalAndWorst(const std::vector<double>& v) {
    return {long(percentile(v, 0.5)), long(percentile(v, 1.0))};
}

// Filled by the benchmarks as they run and read once by report. An empty optional means that the
// benchmark did not get as far as storing its figure, for instance because a filter left it out or
// there was no display; report then prints "not run" instead of a misleading zero.
struct Results {
    std::optional<double> softMedian, softP99, glMedian, glP99, coldMedian, coldMax;
    std::optional<double> warmMedian, warmUpload, stillMedian;
    std::optional<double> mask10, mask10000, maskUpdate10, maskUpdate10000;
    // Heap allocations per steady frame: typical (median) and worst.
    std::optional<std::pair<long, long>> tickAllocs, drawAllocs, glDrawAllocs;
    std::string glName;
    std::size_t quads = 0;
};

// Reads the file only to find its size; the asset itself keeps the path. When no size can be read
// from the text, 100 x 100 stands in. Each call reads the file again and makes an asset of its
// own, even for an id used before, so scenes are built before any timing starts.
std::shared_ptr<const rt::DrawingAsset> drawing(const std::string& id) {
    const std::string path = kDrawings + id;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    const auto size = rt::readSvgSize(text.str());
    return std::make_shared<const rt::DrawingAsset>(
        rt::DrawingAsset{id, path, size ? size->width : 100, size ? size->height : 100, nullptr});
}

// One scale serves both axes, so pictures are never stretched. Frames are counted from 1: the
// scenes here put their first key at frame 1, and the busy screen its last at frame 60.
rt::Keyframe key(int frame, double x, double y, double scale = 1, double rotation = 0) {
    rt::Keyframe k;
    k.frame = frame;
    k.x = x;
    k.y = y;
    k.scaleX = k.scaleY = scale;
    k.rotation = rotation;
    return k;
}

// Gives a single key, hence a picture standing still. To make it move, the caller sets tween on
// that first key and adds a second one.
rt::Placement drawingAt(const std::string& id, double x, double y, double scale = 1) {
    rt::Placement p;
    p.kind = rt::Placement::Kind::Drawing;
    p.drawing = drawing(id);
    p.keys = {key(1, x, y, scale)};
    return p;
}

rt::Placement textAt(const std::string& lang, const std::string& text, double x, double y) {
    rt::Placement p;
    p.kind = rt::Placement::Kind::Text;
    p.text.literal = text;
    p.text.lang = lang;
    p.text.format.size = 28;
    p.text.format.color = 0x24306b;
    p.text.width = 600;
    p.text.height = 50;
    p.keys = {key(1, x, y)};
    return p;
}

// Several scripts on one screen, accented Latin, Japanese, Korean and Chinese, so that text
// drawing is measured on more than plain ASCII. busyScreen takes all eight by index; storyPage
// uses the first.
const std::pair<const char*, const char*> kTexts[] = {
    {"fr", "Tire la corde pour ouvrir le rideau !"},
    {"en", "Pull the rope to open the curtain!"},
    {"de", "Zieh am Seil, um den Vorhang zu öffnen!"},
    {"es", "¡Tira de la cuerda para abrir el telón!"},
    {"it", "Tira la corda per aprire il sipario!"},
    {"ja", "ロープをひっぱって、まくをあけよう！"},
    {"ko", "밧줄을 당겨서 막을 열어 보세요!"},
    {"zh-CN", "拉一拉绳子，打开幕布吧！"},
};

// A busy screen: a background, 150 shapes (a third of them moving), twelve
// drawings (half of them moving or turning) and the eight texts, playing a
// 60-frame timeline.
std::shared_ptr<rt::Library> busyScreen() {
    // The stage has the size of the snapshots and of the window, so pictures are drawn at a scale
    // of 1.
    auto lib = std::make_shared<rt::Library>();
    lib->stage = {kWidth, kHeight, 30, 0xfff8e7};
    lib->root = "Busy";
    auto sym = std::make_shared<rt::SymbolDef>();
    sym->name = "Busy";
    sym->totalFrames = 60;
    sym->placements.push_back(drawingAt("backgrounds/story1_stage.svg", 0, 0));
    // A fixed seed: the software and the accelerated benchmark each build this screen anew and
    // must get the same shapes for their figures to be comparable. Adding or moving a call to rng
    // or uni changes every shape after it, and with it the figures.
    std::mt19937 rng(4);
    auto uni = [&](double a, double b) {
        return std::uniform_real_distribution<double>(a, b)(rng);
    };
    using Kind = rt::Shape::Command::Kind;
    const Kind kinds[] = {Kind::Circle, Kind::Rect, Kind::RoundRect, Kind::Ellipse, Kind::Polygon};
    // The remainders of i deal out the properties: i % 5 the kind (30 of each), i % 4 == 0 a
    // translucent fill, i % 3 == 1 an outline, i % 3 == 0 a movement. The last two exclude each
    // other, so a moving shape never has an outline.
    for (int i = 0; i < 150; ++i) {
        rt::Placement p;
        p.kind = rt::Placement::Kind::Shape;
        rt::Shape::Command c;
        c.kind = kinds[i % 5];
        const double s = uni(16, 70);
        // A circle needs a square box; the other kinds get a height of 0.5 to 1.2 times their
        // width.
        c.box = {0, 0, s, c.kind == Kind::Circle ? s : s * uni(0.5, 1.2)};
        c.radius = 8;
        if (c.kind == Kind::Polygon)
            for (int k = 0; k < 10; ++k) {
                // Ten points, 36 degrees apart, alternate between the full radius and 0.45 of it,
                // which makes a five-pointed star centred in the box. With s = 40, point 0 lies at
                // radius 20 and angle 0, so at (40, 20); point 1 lies at radius 9 and 36 degrees,
                // so at about (27.3, 25.3).
                const double r = (k % 2 ? 0.45 : 1.0) * s / 2, a = k * M_PI / 5;
                c.points.push_back({s / 2 + r * std::cos(a), s / 2 + r * std::sin(a)});
            }
        // The mask keeps the low 24 bits of the random number, an RGB colour with nothing above
        // it.
        c.fill = std::uint32_t(rng()) & 0xffffff;
        c.fillAlpha = i % 4 ? 1 : 0.7;
        if (i % 3 == 1) {
            c.stroke = 0x333333;
            c.strokeWidth = 2;
        }
        p.shape = {c};
        // 80 is more than the greatest width of 70, so a shape starts wholly on the stage from
        // left to right; its movement may still take it over the edge.
        const double x = uni(0, kWidth - 80), y = uni(0, kHeight - 80);
        p.keys = {key(1, x, y)};
        if (i % 3 == 0) {
            // The tween is set on the key the movement starts from; the key at frame 60 is where
            // it ends, up to 150 aside and 80 up or down.
            p.keys.front().tween = true;
            p.keys.push_back(key(60, x + uni(-150, 150), y + uni(-80, 80)));
        }
        sym->placements.push_back(std::move(p));
    }
    const char* characters[] = {"fumbo_normal",  "lapin_rire",      "cochon_content",
                                "renard_etonne", "ecureuil_normal", "fumbo_content"};
    for (int i = 0; i < 6; ++i) {
        rt::Placement p =
            drawingAt(std::string("characters/") + characters[i] + ".svg", 60 + i * 200, 300, 0.55);
        // Numbers 0, 2 and 4 glide 40 to the right and 30 down over the timeline; the other three
        // stand still.
        if (i % 2 == 0) {
            p.keys.front().tween = true;
            p.keys.push_back(key(60, 100 + i * 200, 330, 0.55));
        }
        sym->placements.push_back(std::move(p));
    }
    for (int i = 0; i < 6; ++i) {
        rt::Placement p =
            drawingAt(i % 2 ? "common/star.svg" : "common/star_small.svg", 100 + i * 190, 120);
        // The even ones keep their place and turn by 180 degrees, so the screen also holds
        // pictures whose rotation changes from frame to frame, not only their position.
        if (i % 2 == 0) {
            p.keys.front().tween = true;
            p.keys.push_back(key(60, 100 + i * 190, 120, 1, 180));
        }
        sym->placements.push_back(std::move(p));
    }
    // Two columns, at x = 20 and 660, and four rows 56 apart from y = 560. Fields of 600 x 50 do
    // not overlap there: the left column ends at 620, and the last row, at 728, ends at 778, above
    // the stage's lower edge.
    for (int i = 0; i < 8; ++i)
        sym->placements.push_back(
            textAt(kTexts[i].first, kTexts[i].second, 20 + (i % 2) * 640, 560 + (i / 2) * 56));
    for (auto& p : sym->placements) p.to = sym->totalFrames;
    for (auto& p : sym->placements) p.to = sym->totalFrames;
    lib->symbols["Busy"] = sym;
    return lib;
}

// A story page as it first appears: its background, props, two characters,
// the paging buttons, a star, the arrow and the page's text.
std::shared_ptr<rt::Library> storyPage() {
    auto lib = std::make_shared<rt::Library>();
    lib->stage = {kWidth, kHeight, 30, 0xfff8e7};
    lib->root = "Page";
    auto sym = std::make_shared<rt::SymbolDef>();
    sym->name = "Page";
    // Stopped on frame 1, so that ticking the player changes nothing on the page. unchangedFrame
    // depends on this.
    sym->stops = {1};
    sym->placements = {
        drawingAt("backgrounds/story1_stage.svg", 0, 0),
        drawingAt("story1/table.svg", 700, 480),
        drawingAt("story1/magician_hat.svg", 760, 380),
        drawingAt("story1/dove.svg", 900, 200),
        drawingAt("story1/rope.svg", 1150, 60),
        drawingAt("characters/fumbo_normal.svg", 200, 300, 0.8),
        drawingAt("characters/lapin_normal.svg", 480, 330, 0.7),
        drawingAt("story1/curtain_left.svg", 0, 0),
        drawingAt("story1/curtain_right.svg", 820, 0),
        drawingAt("common/btn_prev.svg", 20, 680),
        drawingAt("common/btn_next.svg", 1160, 680),
        drawingAt("common/star.svg", 600, 100),
        drawingAt("common/arrow_next.svg", 1040, 690),
        textAt("fr", kTexts[0].second, 340, 20),
    };
    lib->symbols["Page"] = sym;
    return lib;
}

// A full-stage picture revealed through a shape holding n circles.
struct Reveal {
    // Declared before mask, so destroyed after it: the mask is built on *player and is let go
    // first.
    std::unique_ptr<rt::Player> player;
    std::shared_ptr<rt::Shape> mask;
    // A fixed seed, so the scene of 10 circles starts with the same circles as the scene of
    // 10,000. The member is initialised before the constructor's body runs, which already draws
    // from it through rub.
    std::mt19937 rng{7};

    explicit Reveal(int circles) {
        auto lib = std::make_shared<rt::Library>();
        lib->stage = {kWidth, kHeight, 30, 0x202020};
        lib->root = "Main";
        auto sym = std::make_shared<rt::SymbolDef>();
        sym->name = "Main";
        sym->stops = {1};
        lib->symbols["Main"] = sym;
        player = std::make_unique<rt::Player>(lib, rt::ClassRegistry{}, rt::PlayerOptions{});
        player->start();
        // Built by hand instead of from placements, because the benchmark must keep hold of the
        // mask to go on drawing into it between frames. door is only needed here; root holds it
        // afterwards.
        auto door = std::make_shared<rt::MovieClip>(*player);
        door->addChild(
            std::make_shared<rt::Drawing>(*player, drawing("backgrounds/story2_room.svg")));
        player->root()->addChild(door);
        mask = std::make_shared<rt::Shape>(*player);
        // The fill is begun once; each later rub only adds a circle to the same shape, so the
        // shape's content grows with every call.
        mask->beginFill(0xffffff);
        player->root()->addChild(mask);
        door->setMask(mask);
        for (int i = 0; i < circles; ++i) rub();
    }
    void rub() {
        // Centres fall anywhere on the stage, so circles overlap one another and some reach over
        // the edge.
        std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight);
        mask->drawCircle(x(rng), y(rng), 30);
    }
};

// Returns the player already started, so callers can draw its stage or run frames at once. The
// registry is empty: the scenes have no classes of their own.
std::unique_ptr<rt::Player> playerFor(std::shared_ptr<rt::Library> lib) {
    auto p = std::make_unique<rt::Player>(lib, rt::ClassRegistry{}, rt::PlayerOptions{});
    p->start();
    return p;
}

void steadySoftware(benchmark::State& state, Results& out) {
    auto player = playerFor(busyScreen());
    render::Snapshot snap(kWidth, kHeight, std::make_shared<render::RasterCache>());
    // One pass of the whole timeline first: every look is drawn once.
    for (int i = 0; i < 60; ++i) {
        player->runFrames(1);
        snap.draw(player->stage());
    }
    std::vector<double> times, tickAllocs, drawAllocs;
    // Room for every sample is taken beforehand: the push_backs of the two counts lie between the
    // clock readings, and a growing vector would add its copying to a frame's time.
    times.reserve(std::size_t(state.max_iterations));
    tickAllocs.reserve(std::size_t(state.max_iterations));
    drawAllocs.reserve(std::size_t(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Tick and draw are counted apart but timed together. The push_back's own work is not
        // counted, since allocationsOf has switched counting off before it returns.
        tickAllocs.push_back(double(allocationsOf([&] { player->runFrames(1); })));
        drawAllocs.push_back(double(allocationsOf([&] { snap.draw(player->stage()); })));
        times.push_back(msSince(t0));
    }
    out.softMedian = percentile(times, 0.5);
    out.softP99 = percentile(times, 0.99);
    out.tickAllocs = typicalAndWorst(tickAllocs);
    out.drawAllocs = typicalAndWorst(drawAllocs);
    // The figure of the last frame drawn, not a sum over the run.
    out.quads = std::size_t(snap.renderer().stats().quads);
    state.counters["median_ms"] = *out.softMedian;
    state.counters["p99_ms"] = *out.softP99;
    state.counters["quads"] = double(out.quads);
}

void steadyAccelerated(benchmark::State& state, Results& out) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // After SkipWithError the loop runs no iteration. The optionals of this benchmark stay
        // empty, so the report shows it as not run and the other benchmarks go on.
        state.SkipWithError("no display for an accelerated renderer");
        for (auto _ : state) {
        }
        return;
    }
    SDL_Window* window = SDL_CreateWindow("render_bench", 0, 0, kWidth, kHeight, SDL_WINDOW_HIDDEN);
    SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!sdl) {
        state.SkipWithError("no accelerated renderer");
        for (auto _ : state) {
        }
        // The window may exist although its renderer could not be made, so it is released here
        // before the subsystem is shut down.
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    out.glName = info.name ? info.name : "?";
    {
        // The inner block ends the life of the renderer, and of the cache it shares, before
        // SDL_DestroyRenderer below: both must be gone while sdl still exists.
        auto player = playerFor(busyScreen());
        render::Renderer renderer(sdl, std::make_shared<render::RasterCache>());
        // The target of the read-back: one ARGB8888 pixel is four bytes, which is also the row
        // length passed to SDL_RenderReadPixels.
        Uint32 probe = 0;
        const SDL_Rect one{0, 0, 1, 1};
        auto frame = [&] {
            renderer.draw(player->stage());
            SDL_RenderPresent(sdl);
            // Reading a pixel back waits for the drawing to be done.
            SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &probe, 4);
        };
        // One untimed pass of the timeline, as in the software benchmark, so that first-time
        // rasterising and uploading stay out of the steady figures.
        for (int i = 0; i < 60; ++i) {
            player->runFrames(1);
            frame();
        }
        std::vector<double> times, drawAllocs;
        times.reserve(std::size_t(state.max_iterations));
        drawAllocs.reserve(std::size_t(state.max_iterations));
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            player->runFrames(1);
            // Presenting and reading back are part of frame, so allocations they make on this
            // thread count as well. The tick's are not counted here; the report takes those from
            // the software run.
            drawAllocs.push_back(double(allocationsOf(frame)));
            times.push_back(msSince(t0));
        }
        out.glMedian = percentile(times, 0.5);
        out.glP99 = percentile(times, 0.99);
        out.glDrawAllocs = typicalAndWorst(drawAllocs);
        state.counters["median_ms"] = *out.glMedian;
        state.counters["p99_ms"] = *out.glP99;
    }
    SDL_DestroyRenderer(sdl);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// A frame in which nothing changed: the story page held still, its tick,
// flatten and (no) compose.
void unchangedFrame(benchmark::State& state, Results& out) {
    auto player = playerFor(storyPage());
    render::Snapshot snap(kWidth, kHeight, std::make_shared<render::RasterCache>());
    // The first draw has to compose the page; these ten frames get that over with before the
    // measurement.
    for (int i = 0; i < 10; ++i) {
        player->runFrames(1);
        snap.draw(player->stage());
    }
    std::vector<double> times;
    times.reserve(std::size_t(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        player->runFrames(1);
        // draw tells whether it composed anything. If it did, the benchmark is marked as failed,
        // since its time would no longer be that of an unchanged frame.
        if (snap.draw(player->stage())) state.SkipWithError("an unchanged frame was composed");
        times.push_back(msSince(t0));
    }
    out.stillMedian = percentile(times, 0.5);
    state.counters["median_ms"] = *out.stillMedian;
}

// The player is shared by all iterations and never ticked, so the same page is drawn each time;
// only the cache and the renderer are new.
void coldPage(benchmark::State& state, Results& out) {
    auto player = playerFor(storyPage());
    std::vector<double> times;
    times.reserve(std::size_t(state.max_iterations));
    for (auto _ : state) {
        // A cold cache and renderer: every drawing rasterised and uploaded.
        render::Snapshot snap(kWidth, kHeight, std::make_shared<render::RasterCache>());
        // Started after the snapshot is made, so the set-up of the renderer is not in the printed
        // figure, though it is in the library's own time for the benchmark.
        const auto t0 = std::chrono::steady_clock::now();
        snap.draw(player->stage());
        times.push_back(msSince(t0));
        // The pixel is read after the time was taken and only keeps the drawing from being
        // optimised away.
        benchmark::DoNotOptimize(snap.pixel(640, 400));
    }
    out.coldMedian = percentile(times, 0.5);
    out.coldMax = percentile(times, 1.0);
    state.counters["median_ms"] = *out.coldMedian;
}

void warmedPage(benchmark::State& state, Results& out) {
    auto player = playerFor(storyPage());
    std::vector<double> times, uploads;
    times.reserve(std::size_t(state.max_iterations));
    uploads.reserve(std::size_t(state.max_iterations));
    for (auto _ : state) {
        // The page's looks drawn ahead by the warm-up worker, as when the
        // page next to the one shown is turned to: the first frame only
        // uploads and composes.
        state.PauseTiming();
        // A new cache for each iteration; otherwise the looks drawn in the first would be found
        // again and the warm-up would have nothing to do.
        auto cache = std::make_shared<render::RasterCache>();
        {
            render::Warmer warmer(cache);
            // The identity, because a stage of 1280 x 800 is drawn into a snapshot of the same
            // size. The jobs have to be made for the scale the page is then drawn at, or the
            // prepared looks would not be the ones needed.
            const rt::Matrix fit{1, 0, 0, 1, 0, 0};
            warmer.submit(render::Warmer::jobsForTree(*player->root(), fit));
            // The page may only be drawn once the worker is done; a look still under way would
            // have to be made by the draw itself. The block then ends the warmer, and the cache
            // passes what it drew to the snapshot.
            warmer.waitIdle();
        }
        render::Snapshot snap(kWidth, kHeight, cache);
        // The window host uploads what the warm-up drew a few ms a frame
        // before the page is turned to; timed apart.
        const auto u0 = std::chrono::steady_clock::now();
        // The time allowed is so large that everything prepared goes up in this one call instead
        // of being spread over frames.
        snap.renderer().uploadPrepared(1e9);
        uploads.push_back(msSince(u0));
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        snap.draw(player->stage());
        times.push_back(msSince(t0));
        // Guards the meaning of the figure: a draw that still had to rasterise or upload would not
        // be that of a warmed page, so the run is marked as an error.
        if (snap.renderer().stats().rasterised != 0 || snap.renderer().stats().uploads != 0)
            state.SkipWithError("the warm-up missed a look");
    }
    out.warmMedian = percentile(times, 0.5);
    out.warmUpload = percentile(uploads, 0.5);
    state.counters["median_ms"] = *out.warmMedian;
    state.counters["upload_ms"] = *out.warmUpload;
}

void revealMask(benchmark::State& state, Results& out, int circles) {
    Reveal scene(circles);
    render::Snapshot snap(kWidth, kHeight, std::make_shared<render::RasterCache>());
    // Paints the initial circles into the mask before the clock starts, so that each timed frame
    // adds just one.
    snap.draw(scene.player->stage());
    std::vector<double> times, updates;
    times.reserve(std::size_t(state.max_iterations));
    updates.reserve(std::size_t(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // Circles add up over the run: with 300 iterations the scene of 10 ends at 310 and that of
        // 10,000 at 10,300, so the two stay far apart.
        scene.rub();  // the child rubs on: one more circle this frame
        // Flattening paints the new circle into the mask and updates the
        // picture's texture where it fell: the mask's own cost.
        snap.renderer().flatten(scene.player->stage(), kWidth, kHeight);
        // Both samples count from the same t0: the update is the first part of the frame's time,
        // not an amount to be added to it. Calling flatten and compose separately, instead of
        // draw, is what lets the clock be read between them.
        updates.push_back(msSince(t0));
        snap.renderer().compose();
        times.push_back(msSince(t0));
    }
    // Both registrations use this function; the number of circles decides which pair of fields is
    // filled.
    const double median = percentile(times, 0.5), update = percentile(updates, 0.5);
    (circles >= 10000 ? out.mask10000 : out.mask10) = median;
    (circles >= 10000 ? out.maskUpdate10000 : out.maskUpdate10) = update;
    state.counters["frame_ms"] = median;
    state.counters["mask_ms"] = update;
}

std::string ms(const std::optional<double>& v) {
    if (!v) return "not run";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f ms", *v);
    return buf;
}

// Prints the measured figures beside their targets for the reader to judge; nothing is compared
// here, and the exit code does not depend on them.
void report(const Results& r, int cores, bool pinned) {
    std::printf("\n%-48s %-16s %s\n", "figure", "measured", "target");
    auto row = [](const std::string& what, const std::string& got, const std::string& target) {
        std::printf("%-48s %-16s %s\n", what.c_str(), got.c_str(), target.c_str());
    };
    row("steady frame, software renderer (median)", ms(r.softMedian), "<= 1.5 ms");
    row("steady frame, software renderer (p99)", ms(r.softP99), "");
    row("frame in which nothing changed (median)", ms(r.stillMedian), "<= 0.1 ms");
    row("steady frame, " + (r.glName.empty() ? std::string("accelerated") : r.glName) + " (median)",
        ms(r.glMedian), "<= 4 ms");
    row("steady frame, accelerated (p99)", ms(r.glP99), "");
    row("cold page rasterisation + first frame (median)", ms(r.coldMedian), "<= 16.7 ms");
    row("cold page rasterisation + first frame (worst)", ms(r.coldMax), "");
    row("page warmed ahead: its textures' upload (median)", ms(r.warmUpload), "spread over frames");
    row("page warmed ahead: first frame (median)", ms(r.warmMedian), "");
    // The change from a to b in percent of a, always with its sign: 0.50 ms against 0.55 ms gives
    // "+10.0 %". It needs both figures, so a run with only one of the two masks prints "not run".
    auto diff = [](const std::optional<double>& a, const std::optional<double>& b) {
        if (!a || !b) return std::string("not run");
        char buf[48];
        std::snprintf(buf, sizeof buf, "%+.1f %%", 100.0 * (*b - *a) / *a);
        return std::string(buf);
    };
    row("reveal mask: mask update after 10 circles", ms(r.maskUpdate10), "");
    row("reveal mask: mask update after 10,000 circles", ms(r.maskUpdate10000),
        "within 10 % of after 10: " + diff(r.maskUpdate10, r.maskUpdate10000));
    row("reveal mask: whole frame after 10 circles", ms(r.mask10), "");
    row("reveal mask: whole frame after 10,000 circles", ms(r.mask10000),
        diff(r.mask10, r.mask10000) + " (more of the picture shown)");
    auto count = [](const std::optional<std::pair<long, long>>& v) {
        return v ? std::to_string(v->first) + " (worst " + std::to_string(v->second) + ")"
                 : std::string("not run");
    };
    row("heap allocations per steady frame: tick", count(r.tickAllocs), "0");
    row("heap allocations per steady frame: software draw", count(r.drawAllocs), "0");
    row("heap allocations per steady frame: accelerated draw", count(r.glDrawAllocs), "0");
    // The quads were counted by the software benchmark and remain 0 if it was filtered out. The
    // cores are those of the machine, whatever the process is pinned to.
    std::printf("busy screen: %zu quads at %d x %d; %s; machine: %d cores\n", r.quads, kWidth,
                kHeight, pinned ? "pinned to one core" : "not pinned", cores);
}

}  // namespace

int main(int argc, char** argv) {
    // The number of processors online, which pinning does not change.
    const int cores = int(sysconf(_SC_NPROCESSORS_ONLN));
    // One core, as on a tablet's main thread; the GL driver's own threads too.
    setenv("LP_NUM_THREADS", "1", 0);
    // Pinning comes before any benchmark runs, because threads started later inherit the affinity:
    // the warm-up worker and the driver's threads then share the core too. If either call fails,
    // the run goes on unpinned and the report says so.
    bool pinned = false;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            // Takes the first processor the process is allowed on, not simply number 0: with an
            // allowed set of {2, 3} it is 2. The same set is then emptied and reused for the
            // request, so the loop must end right after.
            if (!CPU_ISSET(cpu, &set)) continue;
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            pinned = sched_setaffinity(0, sizeof set, &set) == 0;
            break;
        }
    }
    // The lambdas below hold it by reference; they run inside RunSpecifiedBenchmarks, while it is
    // still alive.
    Results results;
    // With a fixed count of 600 the 60-frame timeline is covered ten times over, so every part of
    // the movement weighs the same in the median.
    benchmark::RegisterBenchmark("steady_frame/software",
                                 [&](benchmark::State& s) { steadySoftware(s, results); })
        ->Iterations(600)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("steady_frame/accelerated",
                                 [&](benchmark::State& s) { steadyAccelerated(s, results); })
        ->Iterations(600)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("unchanged_frame/software",
                                 [&](benchmark::State& s) { unchangedFrame(s, results); })
        ->Iterations(600)
        ->Unit(benchmark::kMillisecond);
    // Far fewer iterations than for the steady frames, since each one rasterises a whole page from
    // nothing.
    benchmark::RegisterBenchmark("cold_page/software",
                                 [&](benchmark::State& s) { coldPage(s, results); })
        ->Iterations(30)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("warmed_page/software",
                                 [&](benchmark::State& s) { warmedPage(s, results); })
        ->Iterations(30)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("reveal_mask/10",
                                 [&](benchmark::State& s) { revealMask(s, results, 10); })
        ->Iterations(300)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("reveal_mask/10000",
                                 [&](benchmark::State& s) { revealMask(s, results, 10000); })
        ->Iterations(300)
        ->Unit(benchmark::kMillisecond);
    // Takes the library's own options out of the arguments, among them the filter that chooses
    // which benchmarks run.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Has to follow the run: results is empty until the benchmarks have stored their figures.
    report(results, cores, pinned);
    return 0;
}
