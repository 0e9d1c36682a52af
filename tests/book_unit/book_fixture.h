// Opening the book on its real artwork, for the unit tests of its classes.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/player.h"
#include "shell/book.h"

namespace book_test {

inline const std::filesystem::path kAssets = FUMBO_ASSET_DIR;

// The options of a device reading the book's own assets.
inline rt::PlayerOptions options() {
    rt::PlayerOptions o;
    o.assetRoot = kAssets;
    return o;
}

// The book's player (its classes and artwork, each sound one second long),
// with its sound catalogues bound, played from the logo until the menu shows
// (callers check the label). Log lines go to log when it is given.
inline std::unique_ptr<rt::Player> openBook(std::vector<std::string>* log = nullptr,
                                            rt::PlayerOptions o = options()) {
    rt::ClassRegistry classes;
    registerBookClasses(classes);
    auto player =
        std::make_unique<rt::Player>(rt::loadLibrary(kAssets / "artwork"), std::move(classes),
                                     std::move(o), std::make_unique<rt::SilentAudio>(1000));
    if (log) player->onLog = [log](double, const std::string& line) { log->push_back(line); };
    attachBook(*player);
    player->start();
    for (int n = 0; n < 600 && player->root()->currentLabel() != "mainMenu"; ++n)
        player->runFrames(1);
    return player;
}

// Lets the catalogues go before the player ends.
inline void closeBook(std::unique_ptr<rt::Player>& player) {
    detachBook();
    player.reset();
}

// A named object anywhere on the stage; throws when there is none.
inline rt::DisplayObject& object(rt::Player& player, const std::string& name) {
    auto obj = player.stage().findDescendant(name);
    if (!obj) throw std::runtime_error("no " + name);
    return *obj;
}

// The page of class P that a story clip shows now, or null.
template <class P>
std::shared_ptr<P> pageIn(rt::Player& player, const std::string& storyClip) {
    auto story = player.stage().findDescendant(storyClip);
    if (auto* c = story ? story->asContainer() : nullptr)
        for (const auto& child : c->children())
            if (auto page = std::dynamic_pointer_cast<P>(child)) return page;
    return nullptr;
}

}  // namespace book_test
