// Loading the artwork: timeline files (JSON) and drawings (SVG), the classes
// bound to symbols, and making display objects from the library.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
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
    bool contains(const std::string& name) const { return classes_.contains(name); }
    // Supplies a class that nobody added by name, the first time the name is
    // asked for (by the artwork check or by a clip being made): it answers
    // the class's factory and needs, or nothing.
    struct Supplied {
        Factory factory;
        ClassNeeds needs;
    };
    using Fallback = std::function<std::optional<Supplied>(const std::string& name)>;
    void setFallback(Fallback f) { fallback_ = std::move(f); }
    const Factory* factory(const std::string& name) const;
    const ClassNeeds* needs(const std::string& name) const;
    // The classes added by name and those supplied so far.
    std::vector<std::string> names() const;

  private:
    const Supplied* find(const std::string& name) const;
    // Grows when the fallback supplies a class, hence mutable.
    mutable std::map<std::string, Supplied> classes_;
    Fallback fallback_;
};

// Reads every timeline file (*.json) of a folder into one library; drawings
// are looked up in its "drawings" folder and texts in the text tables the
// files name. Throws ArtworkError on broken artwork.
std::shared_ptr<const Library> loadLibrary(const std::filesystem::path& folder);
// One timeline file and its drawings (a separately packaged asset).
std::shared_ptr<const Library> loadLibraryFile(const std::filesystem::path& file);

// Text ids of the text tables that no text of the artwork shows, one line
// per id ("texts: s1p4.1 (en, fr, ...) is shown by no text"): a warning, as
// such a text is dead weight or a misspelt id.
std::vector<std::string> unusedTexts(const Library& lib);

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
