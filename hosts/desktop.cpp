#include "hosts/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iostream>
#include <map>
#include <memory>
#include <utility>

#include "audio/devices.h"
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
// Touch point id of the mouse; fingers get 1, 2, ...
constexpr int kMouseTouchId = 0;
// Deactivated or minimised, the book draws nothing and the loop sleeps
// until an event, the next timer or this long (so that the frames it runs
// meanwhile come in small batches).
constexpr double kAsleepWakeMs = 1000;

// The GL_RENDERER string of the current OpenGL context; empty without one.
std::string glRendererName() {
    if (!SDL_GL_GetCurrentContext()) return {};
    using GetString = const unsigned char* (*)(unsigned int);
    auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = get ? get(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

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
#ifdef __linux__
        // Without an X or Wayland display there is nothing to open (unless
        // a video driver is asked for by name, such as the console's).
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

// The window's input and lifecycle events turned into the player's.
class Input {
  public:
    Input(rt::Player& player, SDL_Window* window, bool keyTilt)
        : player_(player), window_(window), keyTilt_(keyTilt) {}

    // Returns false when the window was closed.
    bool handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                return false;
            case SDL_WINDOWEVENT:
                window(e.window);
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                setActive(false);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                setActive(true);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                key(e.key);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                    break;
                mouseButton(e.button.type == SDL_MOUSEBUTTONDOWN, e.button.x, e.button.y);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                mouseMotion(e.motion.x, e.motion.y);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                finger(e.tfinger);
                break;
            default:
                break;
        }
        return true;
    }

    // Mouse buttons and fingers still down when the focus went elsewhere
    // never report their release: end them where they are.
    void releaseAll() {
        if (mouseDown_) {
            mouseDown_ = false;
            const rt::Point p = lastMouse_;
            player_.post([pl = &player_, p] { pl->touchEnd(kMouseTouchId, p); });
        }
        for (auto& [finger, touch] : fingers_) {
            const int id = touch.id;
            const rt::Point p = touch.last;
            player_.post([pl = &player_, id, p] { pl->touchEnd(id, p); });
        }
        fingers_.clear();
    }

    double tiltX() const { return (right_ ? 0.5 : 0.0) - (left_ ? 0.5 : 0.0); }
    double tiltY() const { return (down_ ? 0.5 : 0.0) - (up_ ? 0.5 : 0.0); }
    bool takeTiltChange() { return std::exchange(tiltChanged_, false); }
    bool needsRedraw() { return std::exchange(redraw_, false); }
    // Deactivated (the focus elsewhere) or minimised: nothing is drawn.
    bool asleep() const { return !active_ || minimised_; }

  private:
    struct Finger {
        int id;
        rt::Point last;
    };

    rt::Point fromWindow(double x, double y) const {
        int w = 1, h = 1;
        SDL_GetWindowSize(window_, &w, &h);
        const rt::Stage& s = player_.stage();
        return {x * s.stageWidth() / std::max(1, w), y * s.stageHeight() / std::max(1, h)};
    }

    void window(const SDL_WindowEvent& w) {
        switch (w.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
                minimised_ = true;
                setActive(false);
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                setActive(false);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                minimised_ = false;
                redraw_ = true;
                setActive(true);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                redraw_ = true;
                setActive(true);
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_EXPOSED:
                redraw_ = true;
                break;
            default:
                break;
        }
    }

    void setActive(bool active) {
        if (active == active_) return;
        active_ = active;
        if (active) {
            player_.post([p = &player_] { p->activate(); });
        } else {
            releaseAll();
            left_ = right_ = up_ = down_ = false;
            tiltChanged_ = true;
            player_.post([p = &player_] { p->deactivate(); });
        }
    }

    void key(const SDL_KeyboardEvent& k) {
        const bool down = k.type == SDL_KEYDOWN;
        const SDL_Keycode sym = k.keysym.sym;
        if (sym == SDLK_AC_BACK || sym == SDLK_ESCAPE || sym == SDLK_BACKSPACE) {
            if (down && !k.repeat) player_.post([p = &player_] { p->keyDown(rt::Key::Back); });
            return;
        }
        bool* held = nullptr;
        rt::Key code = rt::Key::Other;
        switch (sym) {
            case SDLK_LEFT:
                held = &left_;
                code = rt::Key::Left;
                break;
            case SDLK_RIGHT:
                held = &right_;
                code = rt::Key::Right;
                break;
            case SDLK_UP:
                held = &up_;
                code = rt::Key::Up;
                break;
            case SDLK_DOWN:
                held = &down_;
                code = rt::Key::Down;
                break;
            default:
                break;
        }
        if (!held) return;
        if (down && !k.repeat) player_.post([p = &player_, code] { p->keyDown(code); });
        if (keyTilt_ && *held != down) {
            *held = down;
            tiltChanged_ = true;
        }
    }

    void mouseButton(bool down, int x, int y) {
        const rt::Point p = fromWindow(x, y);
        lastMouse_ = p;
        if (down && !mouseDown_) {
            mouseDown_ = true;
            player_.post([pl = &player_, p] { pl->touchBegin(kMouseTouchId, p); });
        } else if (!down && mouseDown_) {
            mouseDown_ = false;
            player_.post([pl = &player_, p] { pl->touchEnd(kMouseTouchId, p); });
        }
    }

    void mouseMotion(int x, int y) {
        const rt::Point p = fromWindow(x, y);
        lastMouse_ = p;
        if (mouseDown_)
            player_.post([pl = &player_, p] { pl->touchMove(kMouseTouchId, p); });
        else
            player_.post([pl = &player_, p] { pl->mouseMove(p); });
    }

    void finger(const SDL_TouchFingerEvent& f) {
        // Finger positions are fractions of the window, so of the stage.
        const rt::Stage& s = player_.stage();
        const rt::Point p{double(f.x) * s.stageWidth(), double(f.y) * s.stageHeight()};
        if (f.type == SDL_FINGERDOWN) {
            int id = 1;
            for (bool taken = true; taken; ++id) {
                taken = false;
                for (auto& [k, t] : fingers_) taken = taken || t.id == id;
                if (!taken) break;
            }
            fingers_[f.fingerId] = {id, p};
            player_.post([pl = &player_, id, p] { pl->touchBegin(id, p); });
            return;
        }
        auto it = fingers_.find(f.fingerId);
        if (it == fingers_.end()) return;
        const int id = it->second.id;
        it->second.last = p;
        if (f.type == SDL_FINGERMOTION) {
            player_.post([pl = &player_, id, p] { pl->touchMove(id, p); });
        } else {
            fingers_.erase(it);
            player_.post([pl = &player_, id, p] { pl->touchEnd(id, p); });
        }
    }

    rt::Player& player_;
    SDL_Window* window_;
    bool keyTilt_;
    bool active_ = true;
    bool minimised_ = false;
    bool mouseDown_ = false;
    rt::Point lastMouse_{};
    std::map<SDL_FingerID, Finger> fingers_;
    bool left_ = false, right_ = false, up_ = false, down_ = false;
    bool tiltChanged_ = false;
    bool redraw_ = true;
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
    // An accelerated renderer, unless its OpenGL draws on the processor:
    // then the book composes into the window's surface itself.
    std::unique_ptr<SDL_Renderer, SdlRendererDeleter> sdlRenderer(
        SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    std::string why;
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
    } else {
        why = std::string("no accelerated renderer: ") + SDL_GetError();
    }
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
    rt::Player player(book->library, std::move(book->classes), playerOptions(device, book->assets),
                      audio::makeDesktopAudio());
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
    if (config.attach) config.attach(player);
    player.start();

    Input input(player, window.get(), cmd.accelerometer && !sensor);
    const double frameMs = 1000.0 / std::max(1.0, player.fps());
    const double freq = double(SDL_GetPerformanceFrequency());
    const Uint64 start = SDL_GetPerformanceCounter();
    auto wall = [&] { return double(SDL_GetPerformanceCounter() - start) * 1000.0 / freq; };
    double lag = 0;  // wall time skipped after stalls
    double nextAccelerometer = 0;
    bool running = true;
    while (running && !player.exited()) {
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
            warmer.warmAround(player, w, h);
            // Textures for what the warm-up drew, a few ms a frame, so that
            // the page turned to next is ready on the GPU.
            renderer->uploadPrepared(kUploadBudgetMs);
            // A frame that shows what the last one showed is not presented.
            if (surface && renderer->draw(player.stage())) {
                const auto& rects = renderer->damage();
                SDL_UpdateWindowSurfaceRects(window.get(), rects.data(), int(rects.size()));
            } else if (sdlRenderer && renderer->draw(player.stage())) {
                SDL_RenderPresent(sdlRenderer.get());
            }
        } else {
            const double next = player.frameTime(player.frameCount() + 1) + lag;
            const int waitMs = std::clamp(int(std::floor(next - wall())), 0, int(frameMs));
            if (waitMs > 0) SDL_WaitEventTimeout(nullptr, waitMs);
        }
    }
    if (config.detach) config.detach();
    outcome.status = 0;
    return outcome;
}

}  // namespace host
