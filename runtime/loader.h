// The loader: a display object that loads a separately packaged artwork
// asset by its base name, or a PNG image from bytes, and shows it.
#pragma once

#include <string>
#include <vector>

#include "runtime/display.h"

namespace rt {

// Loads a separately packaged artwork asset by base name, or a PNG image
// from bytes; raises Complete when the content is in place, nothing on failure.
class Loader : public Container {
  public:
    using Container::Container;
    void load(const std::string& baseName);
    void loadBytes(std::vector<unsigned char> png);
    DisplayPtr content() const { return content_; }

  private:
    void finish(DisplayPtr content);
    DisplayPtr content_;
    int request_ = 0;
};

}  // namespace rt
