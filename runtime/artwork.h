// Loading the artwork: timeline files (JSON) and drawings (SVG), the classes
// bound to symbols, and making display objects from the library.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/movie_clip.h"
#include "runtime/symbol.h"

namespace rt {

class Player;

// Broken artwork: the message names the file, the symbol and what is wrong.
struct ArtworkError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What a behaviour class relies on in its symbol: child names (dotted paths
// for grandchildren), frame labels, and the least number of frames.
struct ClassNeeds {
    std::vector<std::string> children;
    std::vector<std::string> labels;
    int frames = 1;
};

class ClassRegistry {
  public:
    using Factory = std::function<std::shared_ptr<MovieClip>(Player&)>;

    template <class T>
    void add(const std::string& name) {
        ClassNeeds needs;
        if constexpr (requires { T::needs(); }) needs = T::needs();
        add(
            name, [](Player& p) { return std::make_shared<T>(p); }, std::move(needs));
    }
    void add(const std::string& name, Factory f, ClassNeeds needs = {});
    const Factory* factory(const std::string& name) const;
    const ClassNeeds* needs(const std::string& name) const;
    std::vector<std::string> names() const;

  private:
    struct Entry {
        Factory factory;
        ClassNeeds needs;
    };
    std::map<std::string, Entry> classes_;
};

// Reads every timeline file (*.json) of a folder into one library; drawings
// are looked up in its "drawings" folder and texts in the text tables the
// files name. Throws ArtworkError on broken artwork.
std::shared_ptr<const Library> loadLibrary(const std::filesystem::path& folder);
// One timeline file and its drawings (a separately packaged asset).
std::shared_ptr<const Library> loadLibraryFile(const std::filesystem::path& file);

// Checks that every symbol bound to a registered class has what the class
// needs; returns one message per missing child, label or frame.
std::vector<std::string> checkClasses(const Library& lib, const ClassRegistry& classes);

// Makes a clip of a symbol, bound to its class (or a plain clip). It has not
// arrived on frame 1 yet: the caller puts it in its place on the display and
// then calls enterFirstFrame(), so that its set-up sees its parent.
std::shared_ptr<MovieClip> instantiate(Player& player, const std::shared_ptr<const Library>& lib,
                                       const std::string& symbol);
// Makes the display object of one placement, in its artwork state at the
// start of its span (a clip, as above, not yet on frame 1).
DisplayPtr instantiate(Player& player, const std::shared_ptr<const Library>& lib,
                       const Placement& placement);
// Applies a placement's keyframes and motion at frame to obj.
void applyPlacementState(DisplayObject& obj, const Placement& placement, int frame);

}  // namespace rt
