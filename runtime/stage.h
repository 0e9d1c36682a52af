// The stage: the top of the display tree, with the size, frame rate and
// background the artwork gives it, always fitted exactly to the window.
#pragma once

#include <cstdint>

#include "runtime/display.h"
#include "runtime/symbol.h"

namespace rt {

class Stage : public Container {
  public:
    Stage(Player& player, const StageDef& def) : Container(player), def_(def) { setName("stage"); }
    int stageWidth() const { return def_.width; }
    int stageHeight() const { return def_.height; }
    double frameRate() const { return def_.fps; }
    std::uint32_t background() const { return def_.background; }
    // The stage always fits the window exactly, stretched in both directions.
    enum class ScaleMode { ExactFit } scaleMode = ScaleMode::ExactFit;

  private:
    StageDef def_;
};

}  // namespace rt
