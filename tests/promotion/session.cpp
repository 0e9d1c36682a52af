/*
 * Plays the book inside the test process: the constructor builds a player with silent audio, then
 * a web and a scenario driver over it, hooks the log, attaches the promotion and the book, and
 * only then starts the player. Scripts run through the driver, and the log lookups read the lines
 * the hook has gathered.
 */
#include "tests/promotion/session.h"

#include <stdexcept>

#include "promotion/store_promotion.h"
#include "shell/book.h"

namespace promotion_test {

Session::Session(const SessionOptions& o) {
    rt::ClassRegistry classes;
    registerBookClasses(classes);
    rt::PlayerOptions po;
    po.assetRoot = FUMBO_ASSET_DIR;
    if (!o.languages.empty()) {
        po.languages = o.languages;
        // Keeps two characters, so a first entry of "fr-CA" gives the language "fr" while the list
        // keeps the full code.
        po.language = o.languages.front().substr(0, 2);
    }
    po.seed = o.seed;
    player_ =
        std::make_unique<rt::Player>(rt::loadLibrary(po.assetRoot / "artwork"), std::move(classes),
                                     po, std::make_unique<rt::SilentAudio>(1000));
    web_ = std::make_unique<host::Web>(*player_, host::WebPlatform{}, true);
    web_->probeUrl = o.probeUrl;
    web_->storeServer = o.storeServer;
    driver_ = std::make_unique<host::ScenarioDriver>(*player_, out_, err_);
    driver_->web = web_.get();
    // Copied before the replacement below: calling player_->onLog from inside the new handler
    // would call itself without end.
    auto driverLog = player_->onLog;
    player_->onLog = [this, driverLog](double t, const std::string& line) {
        log_.push_back(line);
        driverLog(t, line);
    };
    StorePromotion::attach(web_.get());
    attachBook(*player_);
    player_->start();
}

Session::~Session() {
    // Detached first, while the web still exists. The driver goes next because it holds a plain
    // pointer to the web.
    StorePromotion::attach(nullptr);
    detachBook();
    driver_.reset();
    web_.reset();  // the worker ends before the player
    player_.reset();
}

int Session::run(const std::string& script) {
    std::istringstream in(script);
    return driver_->run(in);
}

bool Session::logged(const std::string& line) const {
    for (const auto& l : log_)
        if (l == line) return true;
    return false;
}

bool Session::logMentions(const std::string& text) const {
    for (const auto& l : log_)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

MainTimeline& Session::mainTimeline() {
    auto* m = dynamic_cast<MainTimeline*>(player_->root().get());
    if (!m) throw std::runtime_error("no main timeline");
    return *m;
}

StorePromotion& Session::promotion() {
    auto& m = mainTimeline();
    if (!m.promotion) throw std::runtime_error("the menu was never set up");
    return *m.promotion;
}

}  // namespace promotion_test
