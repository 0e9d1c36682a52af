// The behaviour classes the artwork binds to its symbols, by name: how a
// clip of each is made and what it relies on in its symbol, and the check
// of the artwork against them.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/symbol.h"

namespace rt {

class MovieClip;
class Player;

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

// Checks that every symbol bound to a registered class has what the class
// needs; returns one message per missing child, label or frame.
std::vector<std::string> checkClasses(const Library& lib, const ClassRegistry& classes);

}  // namespace rt
