#include "hosts/desktop.h"

#include <SDL.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#if defined(__linux__) && !defined(__ANDROID__)
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include "audio/devices.h"
#include "hosts/web.h"
#include "hosts/window_input.h"
#include "render/renderer.h"
#include "render/warmup.h"
#include "runtime/player.h"

namespace host {

namespace {

// After a stall (a slow disk, the window dragged) the book catches up at
// most this many frames; the rest of the lost time is skipped.
constexpr int kMaxCatchUpFrames = 3;
// How often the arrow-key tilt (or a real sensor) reports, in ms.
constexpr double kAccelerometerIntervalMs = 50;
// Standard gravity, to turn a sensor's m/s² into g.
constexpr double kGravity = 9.80665;
// Time a frame spends uploading textures drawn ahead by the warm-up, in ms.
constexpr double kUploadBudgetMs = 3;
// Deactivated or minimised, the book draws nothing and the loop sleeps
// until an event, the next timer or this long (so that the frames it runs
// meanwhile come in small batches).
constexpr double kAsleepWakeMs = 1000;
#ifdef __GLIBC__
// Allocations from this size up (every picture of more than 256 × 256
// pixels) are mapped apart and given back whole when they go. Left to
// itself glibc raises the threshold after the first such one is freed, and
// pictures then settle in the heaps of the threads that drew them, which
// keep their pages (tens of MB after a walk through the book).
constexpr int kMmapThreshold = 256 << 10;
// Once drawing has been quiet this long after pictures were drawn, the
// heaps give their free pages back.
constexpr double kTrimAfterMs = 1000;
#endif

// The GL_RENDERER string of the current OpenGL context; empty without one.
std::string glRendererName() {
    if (!SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = get ? get(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

#if defined(__linux__) && !defined(__ANDROID__)
// How long the book waits for the child learning the OpenGL renderer (it
// runs while the book loads, which takes about as long).
constexpr int kGlProbeTimeoutMs = 3000;

// The name of the OpenGL renderer, learnt in a child process: loading an
// OpenGL driver only to find that it is a software rasteriser would keep
// it mapped in the book's process for good (50 to 70 MB for Mesa's
// llvmpipe with its compiler), since a driver's libraries are never
// unloaded. Started before anything else of the window host, while the
// process has a single thread; read with take() once the book is loaded.
class GlProbe {
  public:
    GlProbe() {
        int fds[2];
        if (pipe(fds) != 0) return;
        child_ = fork();
        if (child_ < 0) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        if (child_ == 0) {
            close(fds[0]);
            const std::string name = learn();
            const ssize_t n = write(fds[1], name.data(), name.size());
            _exit(n == ssize_t(name.size()) && !name.empty() ? 0 : 1);
        }
        close(fds[1]);
        fd_ = fds[0];
    }
    ~GlProbe() { finish(false); }
    GlProbe(const GlProbe&) = delete;
    GlProbe& operator=(const GlProbe&) = delete;

    // The renderer's name (GL_RENDERER); nothing when the child could not
    // tell in time (no OpenGL, or it failed).
    std::optional<std::string> take() {
        std::string name;
        const Uint64 deadline = SDL_GetTicks64() + kGlProbeTimeoutMs;
        while (fd_ >= 0) {
            const Sint64 left = Sint64(deadline) - Sint64(SDL_GetTicks64());
            pollfd p{fd_, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, int(left)) <= 0) break;
            char buf[256];
            const ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0) {
                // The child has written all and is exiting.
                if (finish(true) && !name.empty()) return name;
                return std::nullopt;
            }
            name.append(buf, std::size_t(n));
        }
        finish(false);
        return std::nullopt;
    }

  private:
    // In the child: a hidden window with an OpenGL context, asked its name.
    static std::string learn() {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return {};
        SDL_Window* w = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!w) return {};
        SDL_GLContext gl = SDL_GL_CreateContext(w);
        return gl ? glRendererName() : std::string();
    }
    // Ends the child, waiting for it to exit or killing it; true when it
    // exited well.
    bool finish(bool wait) {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
        if (child_ <= 0) return false;
        int status = 0;
        pid_t done = wait ? 0 : waitpid(child_, &status, WNOHANG);
        if (done == 0) {
            if (!wait) kill(child_, SIGKILL);
            done = waitpid(child_, &status, 0);
        }
        const bool ok = done == child_ && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        child_ = -1;
        return ok;
    }

    pid_t child_ = -1;
    int fd_ = -1;
};
#endif

struct SdlSession {
    bool ok = false;
    bool initialised = false;
    std::string error;
    SdlSession() {
        // Each input reaches the book once: no touches made from the mouse,
        // no mouse events made from touches (the runtime raises the mouse
        // events of the primary touch point itself, as a tablet does).
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_SetHint(SDL_HINT_RENDER_VSYNC, "1");
#if defined(__linux__) && !defined(__ANDROID__)
        // Without an X or Wayland display there is nothing to open (unless
        // a video driver is asked for by name, such as the console's). A
        // tablet has its own display and neither variable.
        if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") &&
            !SDL_getenv("SDL_VIDEODRIVER")) {
            error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
            return;
        }
#endif
        initialised = ok = SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0;
        if (!ok) {
            error = SDL_GetError();
            return;
        }
        // The dummy and offscreen drivers open no window anyone could see.
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string name = driver ? driver : "";
        if (name.empty() || name == "dummy" || name == "offscreen" || name == "evdev") {
            ok = false;
            error = "video driver \"" + name + "\" has no display";
        }
    }
    ~SdlSession() {
        if (initialised) SDL_Quit();
    }
};

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct SdlRendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct SensorCloser {
    void operator()(SDL_Sensor* s) const { SDL_SensorClose(s); }
};

// The first accelerometer SDL knows, if any.
std::unique_ptr<SDL_Sensor, SensorCloser> openAccelerometer() {
    if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return nullptr;
    for (int i = 0; i < SDL_NumSensors(); ++i)
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL)
            return std::unique_ptr<SDL_Sensor, SensorCloser>(SDL_SensorOpen(i));
    return nullptr;
}

// The disk cache of drawn pictures: the folder the command line names, else
// "rasters" in the user's preference folder for the book.
std::shared_ptr<render::DiskCache> diskCacheFor(const CommandLine& cmd) {
    std::filesystem::path dir = cmd.rasterCache;
    if (dir == "off") return nullptr;
    if (dir.empty()) {
        char* pref = SDL_GetPrefPath("Fumbo", "Fumbo 04");
        if (!pref) return nullptr;
        dir = std::filesystem::path(pref) / "rasters";
        SDL_free(pref);
    }
    auto disk = std::make_shared<render::DiskCache>(dir);
    if (!disk->ok()) return nullptr;
    if (!cmd.quiet) std::cerr << "fumbo: pictures kept in " << dir.string() << "\n";
    return disk;
}

// When one turn of the window's loop did its work, in ms of the wall clock,
// and the work of the turns before it that drew nothing.
struct LoopTimes {
    double earlier = 0;
    double start = 0, ticked = 0, drawStart = 0, drawn = 0, presented = 0, end = 0;
};

// Names on standard error a frame whose work took atLeastMs or more.
void reportSlowFrame(double atLeastMs, long frame, const LoopTimes& t,
                     const render::Renderer::Stats& st) {
    const double took = t.end - t.start + t.earlier;
    if (took < atLeastMs) return;
    char line[200];
    std::snprintf(line, sizeof line,
                  "fumbo: frame %ld took %.1f ms (before it %.1f, events and tick %.1f, drawing "
                  "%.1f, presenting %.1f; %d looks drawn, %ld pixels composed)\n",
                  frame, took, t.earlier, t.ticked - t.start, t.drawn - t.drawStart,
                  t.presented - t.drawn, st.rasterised, st.composed);
    std::cerr << line;
}

}  // namespace

bool softwareRasteriser(const std::string& glRenderer) {
    std::string name = glRenderer;
    for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer", "software"})
        if (name.find(cpu) != std::string::npos) return true;
    return false;
}

DeviceLanguages deviceLanguages(const std::vector<Locale>& preferred) {
    DeviceLanguages out;
    for (const Locale& l : preferred) {
        if (l.language.empty()) continue;
        out.list.push_back(l.country.empty() ? l.language : l.language + "-" + l.country);
    }
    if (out.list.empty()) {
        out.primary = "en";
        out.list = {"en"};
        return out;
    }
    const Locale& first = *std::find_if(preferred.begin(), preferred.end(),
                                        [](const Locale& l) { return !l.language.empty(); });
    out.primary = first.language;
    if (first.language == "zh") {
        // Chinese comes with its script's region: traditional for Taiwan,
        // Hong Kong and Macao, simplified elsewhere.
        const std::string& c = first.country;
        out.primary = (c == "TW" || c == "HK" || c == "MO") ? "zh-TW" : "zh-CN";
    }
    return out;
}

std::vector<Locale> systemLocales() {
    std::vector<Locale> out;
    SDL_Locale* locales = SDL_GetPreferredLocales();
    if (!locales) return out;
    for (const SDL_Locale* l = locales; l->language; ++l)
        out.push_back({l->language, l->country ? l->country : ""});
    SDL_free(locales);
    return out;
}

DesktopOutcome runDesktop(const CommandLine& cmd, const AppConfig& config) {
    DesktopOutcome outcome;
#ifdef __GLIBC__
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
#endif
#if defined(__linux__) && !defined(__ANDROID__)
    // Where OpenGL may be a software rasteriser, its name is learnt apart.
    std::optional<GlProbe> probe;
    if (std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) probe.emplace();
#endif
    SdlSession sdl;
    if (!sdl.ok) {
        outcome.why = sdl.error;
        return outcome;
    }
    auto book = loadBook(cmd, config);
    if (!book) {
        outcome.opened = true;
        outcome.status = 3;
        return outcome;
    }
    const rt::StageDef& stageDef = book->library->stage;
    std::unique_ptr<SDL_Window, WindowDeleter> window(SDL_CreateWindow(
        "Fumbo 04", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, stageDef.width, stageDef.height,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
            (cmd.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0)));
    if (!window) {
        outcome.why = SDL_GetError();
        return outcome;
    }
    // The picture pack for the window's first size (a later size is drawn
    // from it, rescaled).
    int packW = 0, packH = 0;
    SDL_GetWindowSize(window.get(), &packW, &packH);
    if (!usePicturePacks(cmd, config, *book, packW, packH)) {
        outcome.opened = true;
        outcome.status = 3;
        return outcome;
    }
    // An accelerated renderer, unless its OpenGL draws on the processor:
    // then the book composes into the window's surface itself, and OpenGL
    // is never loaded here when the probe told.
    std::string why;
    std::optional<std::string> probed;
#if defined(__linux__) && !defined(__ANDROID__)
    if (probe) probed = probe->take();
#endif
    std::unique_ptr<SDL_Renderer, SdlRendererDeleter> sdlRenderer;
    if (probed && softwareRasteriser(*probed))
        why = "OpenGL is " + *probed + ", a software rasteriser";
    else
        sdlRenderer.reset(SDL_CreateRenderer(window.get(), -1,
                                             SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (sdlRenderer) {
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(sdlRenderer.get(), &info);
        const std::string gl = glRendererName();
        if (info.flags & SDL_RENDERER_SOFTWARE) {
            why = "no accelerated renderer";
            sdlRenderer.reset();
        } else if (softwareRasteriser(gl)) {
            why = "OpenGL is " + gl + ", a software rasteriser";
            sdlRenderer.reset();
        }
    } else if (why.empty()) {
        why = std::string("no accelerated renderer: ") + SDL_GetError();
    }
    // The window's own pixels (shared memory with the X server), not a
    // texture of yet another renderer that SDL would otherwise put behind
    // the surface.
    if (!sdlRenderer) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Surface* surface = sdlRenderer ? nullptr : SDL_GetWindowSurface(window.get());
    if (!sdlRenderer && (!surface || surface->format->BytesPerPixel != 4 ||
                         surface->format->Rmask != 0xff0000 || surface->format->Bmask != 0xff)) {
        outcome.why = surface ? "the window's pixels are not 32-bit RGB" : SDL_GetError();
        return outcome;
    }
    outcome.opened = true;
    if (!cmd.quiet) {
        if (sdlRenderer) {
            SDL_RendererInfo info{};
            SDL_GetRendererInfo(sdlRenderer.get(), &info);
            std::cerr << "fumbo: drawing with " << (info.name ? info.name : "?") << " ("
                      << glRendererName() << ")"
                      << ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync" : ", no vsync")
                      << "\n";
        } else {
            std::cerr << "fumbo: drawing with software into the window (" << why << ")\n";
        }
    }

    // The device: its languages (the command line overrides them) and its
    // accelerometer (a real one, else the arrow keys, unless there is none).
    CommandLine device = cmd;
    if (!device.lang && !device.languages) {
        const DeviceLanguages langs = deviceLanguages(systemLocales());
        device.lang = langs.primary;
        device.languages = langs.list;
    }
    auto sensor = cmd.accelerometer ? openAccelerometer() : nullptr;

    auto cache = std::make_shared<render::RasterCache>();
    if (auto disk = diskCacheFor(cmd)) cache->setDisk(std::move(disk));
    std::unique_ptr<render::Renderer> renderer =
        sdlRenderer ? std::make_unique<render::Renderer>(sdlRenderer.get(), cache)
                    : std::make_unique<render::Renderer>(surface, cache);
    render::Warmer warmer(cache);
    // The warm-up below draws what the frames leave for later.
    renderer->setStandIns(true);
    rt::Player player(book->library, std::move(book->classes),
                      playerOptions(device, book->assets, book->files), audio::makeDesktopAudio());
    render::installDrawingHitTest(player, cache);
    // The debug log: standard error, never the screen.
    const bool quiet = cmd.quiet;
    player.onLog = [quiet](double t, const std::string& line) {
        if (!quiet) std::cerr << static_cast<long>(t) << ' ' << line << '\n';
    };
    // A sound's end, posted from the audio thread, wakes the loop.
    const Uint32 wakeEvent = SDL_RegisterEvents(1);
    player.onPosted = [wakeEvent] {
        if (wakeEvent == Uint32(-1)) return;
        SDL_Event e{};
        e.type = wakeEvent;
        SDL_PushEvent(&e);
    };
    // SDL has no embedded browser: the web view opens its address in the
    // system's browser, while the book shows the store view's backdrop.
    std::unique_ptr<Web> web;
    if (config.attachWeb) {
        auto open = [](const std::string& url) { SDL_OpenURL(url.c_str()); };
        web = std::make_unique<Web>(
            player, WebPlatform{open, [open](Viewport, const std::string& url) { open(url); }, {}},
            false);
        web->probeUrl = cmd.probeUrl;
        web->storeServer = cmd.storeServer;
        config.attachWeb(web.get());
    }
    if (config.attach) config.attach(player);
    player.start();

    WindowInput input(player, window.get(), cmd.accelerometer && !sensor);
    input.onLowMemory = [&] { releaseCaches(*renderer, player.audio()); };
    const double frameMs = 1000.0 / std::max(1.0, player.fps());
    const double freq = double(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    auto wall = [&] { return double(SDL_GetPerformanceCounter() - start) * 1000.0 / freq; };
    double lag = 0;  // wall time skipped after stalls
#ifdef __GLIBC__
    std::size_t drawnSeen = 0, trimmedAt = 0;  // looks drawn, when last seen and trimmed
    double drawnAt = 0;
#endif
    double nextAccelerometer = 0;
    bool running = true;
    // What the loop does until it waits: events (a tap's handlers set a
    // page up), the book's tick, drawing and presenting; the work of turns
    // that drew nothing is counted with the next frame drawn.
    double undrawnWork = 0;
    while (running && !player.exited()) {
        const double workStart = wall();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (!input.handle(e)) running = false;
            if (e.type == SDL_SENSORUPDATE && sensor) {
                const float* d = e.sensor.data;
                const double x = d[0] / kGravity, y = d[1] / kGravity, z = d[2] / kGravity;
                player.post([&player, x, y, z] { player.accelerometerUpdate(x, y, z); });
            }
        }
        if (!running) break;

        const double now = wall();
        if (cmd.accelerometer && !sensor && (input.takeTiltChange() || now >= nextAccelerometer)) {
            const double x = input.tiltX(), y = input.tiltY();
            const double z = std::sqrt(std::max(0.0, 1 - x * x - y * y));
            player.post([&player, x, y, z] { player.accelerometerUpdate(x, y, z); });
            nextAccelerometer = now + kAccelerometerIntervalMs;
        }

        // Frame n falls at n * 1000 / fps ms of the wall clock (less what
        // stalls skipped).
        double target = now - lag;
        const double behind = target - player.now();
        if (behind > kMaxCatchUpFrames * frameMs) {
            lag += behind - kMaxCatchUpFrames * frameMs;
            target = now - lag;
        }
        const long before = player.frameCount();
        player.advanceTo(target);
        const double ticked = wall();  // events and tick done
        const bool newFrame = player.frameCount() != before;
        const bool redraw = input.needsRedraw();
        if (input.asleep()) {
            // Nothing is drawn; the book's clock and timers go on. The loop
            // sleeps until an event, the next timer or a while.
            double wake = wall() + kAsleepWakeMs;
            if (auto due = player.nextDue()) wake = std::min(wake, *due + lag);
            const int waitMs = std::clamp(int(std::ceil(wake - wall())), 1, int(kAsleepWakeMs));
            SDL_WaitEventTimeout(nullptr, waitMs);
            // Frames missed while asleep are run, not skipped.
            const double missed = wall() - lag - player.now();
            if (missed > 0) player.advanceTo(wall() - lag);
            continue;
        }
        if (newFrame || redraw) {
            int w = 0, h = 0;
            if (sdlRenderer) {
                SDL_GetRendererOutputSize(sdlRenderer.get(), &w, &h);
            } else if ((surface = SDL_GetWindowSurface(window.get()))) {
                renderer->setTarget(surface);
                w = surface->w;
                h = surface->h;
            }
            if (redraw) renderer->invalidate();
            // Textures for what the warm-up drew, a few ms a frame, so that
            // the page turned to next is ready on the GPU.
            renderer->uploadPrepared(kUploadBudgetMs);
            // A frame that shows what the last one showed is not presented.
            const double drawStart = wall();
            const bool changed = (surface || sdlRenderer) && renderer->draw(player.stage());
            const double drawn = wall();
            if (changed && surface) {
                const auto& rects = renderer->damage();
                SDL_UpdateWindowSurfaceRects(window.get(), rects.data(), int(rects.size()));
            } else if (changed) {
                SDL_RenderPresent(sdlRenderer.get());
            }
            const double presented = wall();
            // What this screen may lead to, and the pictures the frame left
            // undrawn under others, drawn ahead by the warm-up. Only now,
            // once the frame shows: the workers' lowest priority still lets
            // a thread just woken take a few ms of the core from the frame.
            warmer.warmAround(player, w, h);
            std::vector<render::Warmer::Job> hidden;
            for (auto& [key, look] : renderer->takeHidden())
                hidden.push_back({key, std::move(look)});
            warmer.submit(std::move(hidden));
            if (cmd.slowFrames)
                reportSlowFrame(
                    *cmd.slowFrames, player.frameCount(),
                    {undrawnWork, workStart, ticked, drawStart, drawn, presented, wall()},
                    renderer->stats());
            undrawnWork = 0;
        } else {
#ifdef __GLIBC__
            // Drawing done (the page's pictures and those the warm-up drew
            // ahead): what the threads' heaps hold free goes back.
            const std::size_t drawn = cache->drawn();
            if (drawn != drawnSeen) {
                drawnSeen = drawn;
                drawnAt = now;
            } else if (drawn != trimmedAt && now - drawnAt >= kTrimAfterMs &&
                       warmer.pending() == 0) {
                malloc_trim(0);
                trimmedAt = drawn;
            }
#endif
            const double next = player.frameTime(player.frameCount() + 1) + lag;
            undrawnWork += wall() - workStart;
            const int waitMs = std::clamp(int(std::floor(next - wall())), 0, int(frameMs));
            if (waitMs > 0) SDL_WaitEventTimeout(nullptr, waitMs);
        }
    }
    if (config.attachWeb) config.attachWeb(nullptr);
    if (config.detach) config.detach();
    outcome.status = 0;
    return outcome;
}

}  // namespace host
