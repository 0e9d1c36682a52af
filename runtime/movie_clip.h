// Timeline clips: frames numbered from 1, labels, play and stop, frame scripts.
//
// Children exist while the clip shows a frame on which the artwork places
// them: leaving their span removes them, entering it again makes them anew
// in their artwork state. A clip arriving on a frame first has that frame's
// children (each already set up), then runs the artwork's stop action and
// the frame script bound by its class.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "runtime/display.h"
#include "runtime/symbol.h"

namespace rt {

class MovieClip : public Container {
  public:
    using Container::Container;

    void play() { playing_ = true; }
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    // One frame forward or back and stop; at either end the clip stays put.
    void nextFrame();
    void prevFrame();

    int currentFrame() const { return frame_; }
    int totalFrames() const { return symbol_ ? symbol_->totalFrames : 1; }
    // The nearest label at or before the current frame, or empty.
    std::string currentLabel() const { return symbol_ ? symbol_->labelAt(frame_) : std::string(); }
    const SymbolDef* symbol() const { return symbol_.get(); }
    const std::shared_ptr<const Library>& library() const { return library_; }

    // A direct child by name, as T; nullptr when absent or of another kind.
    template <class T = MovieClip>
    std::shared_ptr<T> child(const std::string& name) const {
        return std::dynamic_pointer_cast<T>(getChildByName(name));
    }

    // Binds code to a frame: it runs every time the clip arrives on it.
    void addFrameScript(int frame, std::function<void()> script) {
        scripts_[frame] = std::move(script);
    }
    template <class C>
    void addFrameScript(int frame, void (C::*script)()) {
        C* self = static_cast<C*>(this);
        addFrameScript(frame, [self, script] { (self->*script)(); });
    }

    // Used by the artwork when it makes the clip: the symbol it shows, then
    // the arrival on frame 1.
    void bindSymbol(std::shared_ptr<const Library> library,
                    std::shared_ptr<const SymbolDef> symbol);
    void enterFirstFrame();
    // One display frame: a playing clip advances, wrapping from its last
    // frame to frame 1; timeline motion is applied.
    void advance();

  private:
    void moveTo(int frame, bool play);
    void arrive(int previous);
    void syncChildren(int previous);
    void animateChildren();
    DisplayPtr timelineChild(int placement) const;

    std::shared_ptr<const Library> library_;
    std::shared_ptr<const SymbolDef> symbol_;
    std::map<int, std::function<void()>> scripts_;
    int frame_ = 1;
    bool playing_ = true;
};

}  // namespace rt
