// The window host as a tablet app: SDL's application events, pushed through
// SDL's own queue (dummy video driver, no display needed), reach the
// book as deactivation and activation, and low memory lets go of what the
// next frame can make again.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "book_fixture.h"
#include "hosts/window_input.h"
#include "render/cache.h"
#include "render/renderer.h"

namespace {

struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SdlWindow() {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return;
        window = SDL_CreateWindow("lifecycle", 0, 0, 640, 400, SDL_WINDOW_HIDDEN);
        if (window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        // Whatever the window's making queued is not part of the test.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    ~SdlWindow() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
    }
    std::vector<Uint32> pixels() const {
        std::vector<Uint32> out(640 * 400);
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), 640 * 4);
        return out;
    }
};

void push(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

TEST(Lifecycle, BackgroundSilencesTheBookForegroundWakesItLowMemoryLetsGoOfCaches) {
    SdlWindow sdl;
    ASSERT_NE(sdl.renderer, nullptr) << SDL_GetError();
    std::vector<std::string> log;
    auto player = book_test::openBook(&log);
    ASSERT_EQ(player->root()->currentLabel(), "mainMenu");
    int activations = 0;
    player->application().addEventListener(rt::EventType::Activate,
                                           [&](rt::Event&) { ++activations; });

    auto cache = std::make_shared<render::RasterCache>();
    render::Renderer renderer(sdl.renderer, cache);
    host::WindowInput input(*player, sdl.window, false);
    input.onLowMemory = [&] { host::releaseCaches(renderer, player->audio()); };
    // What the window's loop does each turn: SDL's queue, a frame, a picture.
    auto turn = [&] {
        SDL_Event e;
        while (SDL_PollEvent(&e)) input.handle(e);
        player->runFrames(1);
        renderer.draw(player->stage());
    };

    turn();
    ASSERT_FALSE(player->activeSounds().empty()) << "the menu's intro plays";

    // Going to the background, with the warning and then without: one
    // deactivation, and the book falls silent.
    log.clear();
    push(SDL_APP_WILLENTERBACKGROUND);
    push(SDL_APP_DIDENTERBACKGROUND);
    turn();
    EXPECT_EQ(std::count(log.begin(), log.end(), "stopall"), 1) << testing::PrintToString(log);
    EXPECT_TRUE(player->activeSounds().empty());
    EXPECT_FALSE(input.active());

    // Low memory while in the background: nothing drawn or textured is
    // kept, and the same frame drawn again is the same picture.
    const std::vector<Uint32> shown = sdl.pixels();
    ASSERT_GT(cache->bytes(), 0u);
    ASSERT_GT(renderer.textureCount(), 0u);
    push(SDL_APP_LOWMEMORY);
    SDL_Event e;
    while (SDL_PollEvent(&e)) input.handle(e);
    EXPECT_EQ(cache->bytes(), 0u);
    EXPECT_EQ(cache->count(), 0u);
    EXPECT_EQ(renderer.textureCount(), 0u);
    EXPECT_TRUE(renderer.draw(player->stage()));
    EXPECT_GT(cache->bytes(), 0u);
    EXPECT_TRUE(sdl.pixels() == shown);

    // Back in the foreground: one activation.
    push(SDL_APP_WILLENTERFOREGROUND);
    push(SDL_APP_DIDENTERFOREGROUND);
    turn();
    EXPECT_EQ(activations, 1);
    EXPECT_TRUE(input.active());

    book_test::closeBook(player);
}

}  // namespace
