/*
 * Turns SDL events into player calls, posted as tasks rather than made on the spot. Mouse and
 * fingers both become touches in stage coordinates, and the presses still open are remembered here
 * so that each can be ended even if its release event never comes. Arrow keys are posted as key
 * presses and can also set direction flags, with tiltChanged_ marking a change. Focus loss,
 * minimising and going to the background all meet in setActive(), which ends open touches before
 * it deactivates the player.
 */
#include "hosts/window_input.h"

#include <algorithm>

#include "render/renderer.h"

namespace host {

bool WindowInput::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            return false;
        case SDL_WINDOWEVENT:
            window(e.window);
            break;
        // A tablet app going to the background gets both (the second
        // alone when the system gives no warning); coming back, the book
        // wakes once it is in the foreground again.
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            setActive(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setActive(true);
            break;
        case SDL_APP_LOWMEMORY:
            if (onLowMemory) onLowMemory();
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            key(e.key);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // SDL also reports touches as mouse events under this id; without the test one finger
            // would press twice.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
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

void WindowInput::releaseAll() {
    if (mouseDown_) {
        mouseDown_ = false;
        // The tasks run later, so they copy the id and the last known point instead of referring
        // to state that is cleared here.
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

rt::Point WindowInput::fromWindow(double x, double y) const {
    int w = 1, h = 1;
    SDL_GetWindowSize(window_, &w, &h);
    const rt::Stage& s = player_.stage();
    // Scales window units to the stage: x 100 in a window 512 wide on a stage 1024 wide gives 200.
    // The lower bound of 1 avoids dividing by zero when the window has no size.
    return {x * s.stageWidth() / std::max(1, w), y * s.stageHeight() / std::max(1, h)};
}

void WindowInput::window(const SDL_WindowEvent& w) {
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

void WindowInput::setActive(bool active) {
    // One change of state can arrive as several events, such as minimised and then focus lost;
    // only the first gets past this line.
    if (active == active_) return;
    active_ = active;
    if (active) {
        player_.post([p = &player_] { p->activate(); });
    } else {
        // Must be posted before deactivate, so the player sees its touches end first. The
        // direction flags are cleared too, since a key let go while another window has the focus
        // sends no release here.
        releaseAll();
        left_ = right_ = up_ = down_ = false;
        tiltChanged_ = true;
        player_.post([p = &player_] { p->deactivate(); });
    }
}

void WindowInput::key(const SDL_KeyboardEvent& k) {
    const bool down = k.type == SDL_KEYDOWN;
    const SDL_Keycode sym = k.keysym.sym;
    if (sym == SDLK_AC_BACK || sym == SDLK_ESCAPE || sym == SDLK_BACKSPACE) {
        // Only the first press counts; auto-repeat and the release are swallowed.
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
    // Comparing with the stored flag keeps auto-repeat from marking a change. The key press above
    // is posted whether or not keyTilt_ is on.
    if (keyTilt_ && *held != down) {
        *held = down;
        tiltChanged_ = true;
    }
}

void WindowInput::mouseButton(bool down, int x, int y) {
    const rt::Point p = fromWindow(x, y);
    lastMouse_ = p;
    if (down && !mouseDown_) {
        mouseDown_ = true;
        player_.post([pl = &player_, p] { pl->touchBegin(kMouseTouchId, p); });
    } else if (!down && mouseDown_) {
        // Reached only with a press open, so a release arriving after releaseAll() does not end
        // the touch twice.
        mouseDown_ = false;
        player_.post([pl = &player_, p] { pl->touchEnd(kMouseTouchId, p); });
    }
}

void WindowInput::mouseMotion(int x, int y) {
    const rt::Point p = fromWindow(x, y);
    lastMouse_ = p;
    if (mouseDown_)
        player_.post([pl = &player_, p] { pl->touchMove(kMouseTouchId, p); });
    else
        player_.post([pl = &player_, p] { pl->mouseMove(p); });
}

void WindowInput::finger(const SDL_TouchFingerEvent& f) {
    // Finger positions are fractions of the window, so of the stage.
    const rt::Stage& s = player_.stage();
    const rt::Point p{double(f.x) * s.stageWidth(), double(f.y) * s.stageHeight()};
    if (f.type == SDL_FINGERDOWN) {
        int id = 1;
        // Finds the lowest free id: with 1 and 3 in use, 1 is taken, 2 is not, and the break
        // leaves id at 2 before it is incremented.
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
    // A finger already ended by releaseAll() has no entry, so its later moves and its lift are
    // ignored.
    if (it == fingers_.end()) return;
    const int id = it->second.id;
    it->second.last = p;
    if (f.type == SDL_FINGERMOTION) {
        player_.post([pl = &player_, id, p] { pl->touchMove(id, p); });
    } else {
        // Erasing frees the id for the next finger, which is why it was copied out first.
        fingers_.erase(it);
        player_.post([pl = &player_, id, p] { pl->touchEnd(id, p); });
    }
}

// Empties the renderer's textures and cache as well as the audio caches; renderer.cache() must not
// be null.
void releaseCaches(render::Renderer& renderer, rt::AudioDevice& audio) {
    renderer.releaseTextures();
    renderer.cache()->clear();
    audio.releaseCaches();
}

}  // namespace host
