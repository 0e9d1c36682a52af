// The window's input and the application's lifecycle, turned into the
// player's events as a tablet app receives them.
#pragma once

#include <SDL.h>

#include <functional>
#include <map>
#include <utility>

#include "runtime/audio_device.h"
#include "runtime/player.h"

namespace render {
class Renderer;
}

namespace host {

// Touch point id of the mouse; fingers get 1, 2, ...
inline constexpr int kMouseTouchId = 0;

// Takes SDL's events of the window and of the application: mouse, fingers,
// keys (back, and the arrow keys' tilt), focus and minimising, and the
// lifecycle a tablet app gets (entering the background deactivates the
// book, coming back to the foreground activates it, low memory runs
// onLowMemory). Everything reaches the player through its queue.
class WindowInput {
  public:
    WindowInput(rt::Player& player, SDL_Window* window, bool keyTilt)
        : player_(player), window_(window), keyTilt_(keyTilt) {}

    // Runs when the system asks the app to free memory.
    std::function<void()> onLowMemory;

    // Returns false when the window was closed.
    bool handle(const SDL_Event& e);

    // Mouse buttons and fingers still down when the focus went elsewhere
    // never report their release: end them where they are.
    void releaseAll();

    double tiltX() const { return (right_ ? 0.5 : 0.0) - (left_ ? 0.5 : 0.0); }
    double tiltY() const { return (down_ ? 0.5 : 0.0) - (up_ ? 0.5 : 0.0); }
    bool takeTiltChange() { return std::exchange(tiltChanged_, false); }
    bool needsRedraw() { return std::exchange(redraw_, false); }
    bool active() const { return active_; }
    // Deactivated (the focus elsewhere) or minimised: nothing is drawn.
    bool asleep() const { return !active_ || minimised_; }

  private:
    struct Finger {
        int id;
        rt::Point last;
    };

    rt::Point fromWindow(double x, double y) const;
    void window(const SDL_WindowEvent& w);
    void setActive(bool active);
    void key(const SDL_KeyboardEvent& k);
    void mouseButton(bool down, int x, int y);
    void mouseMotion(int x, int y);
    void finger(const SDL_TouchFingerEvent& f);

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

// What low memory lets go of: everything that can be made again from the
// assets (the renderer's textures, the drawn pictures, the decoded sounds
// that are not playing).
void releaseCaches(render::Renderer& renderer, rt::AudioDevice& audio);

}  // namespace host
