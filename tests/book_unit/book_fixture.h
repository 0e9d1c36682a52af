// Opening the book on its real artwork, for the unit tests of its classes.
#pragma once

#include <filesystem>
#include <memory>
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

}  // namespace book_test
