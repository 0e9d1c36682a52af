// Opening the book on its real artwork, for the unit tests of its classes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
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

// A test of the book as a child meets it: the book opened on its menu, its
// log kept, and taps as a finger gives them (each its own touch point).
class BookFixture : public ::testing::Test {
  protected:
    // With framePerTap, every tap (of the test and on the way to a page) is
    // followed by one frame.
    explicit BookFixture(bool framePerTap = false) : framePerTap_(framePerTap) {}
    void TearDown() override { closeBook(player); }

  public:
    // Opens the book and plays it to its menu; its log lines go to `log`.
    void open(rt::PlayerOptions o = options()) {
        player = openBook(&log, std::move(o));
        ASSERT_EQ(player->root()->currentLabel(), "mainMenu");
    }
    // From the menu to a page of a story (1 to 5): the story's button, then
    // the next button `nexts` times.
    void turnTo(int story, int nexts) {
        tap("Histoire00" + std::to_string(story));
        for (int n = 0; n < nexts; ++n) tap("nextBtn");
    }

    rt::DisplayObject& object(const std::string& name) const {
        return book_test::object(*player, name);
    }
    rt::MovieClip& clip(const std::string& name) const {
        return dynamic_cast<rt::MovieClip&>(object(name));
    }
    // A touch that begins and ends at p.
    void tap(rt::Point p) {
        player->touchBegin(++touch, p);
        player->touchEnd(touch, p);
        if (framePerTap_) player->runFrames(1);
    }
    // A tap on the middle of a named object's box.
    void tap(const std::string& name) { tap(object(name).getBounds(nullptr).centre()); }

    bool logged(const std::string& line) const {
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    long count(const std::string& line) const { return std::count(log.begin(), log.end(), line); }

    std::unique_ptr<rt::Player> player;
    std::vector<std::string> log;
    int touch = 0;  // the last touch point id used

  private:
    bool framePerTap_;
};

// Where a page test starts.
struct PageAt {
    int story = 1;  // 1 to 5
    int nexts = 0;  // next-button taps from the story's first page
    bool framePerTap = false;
    bool freshLog = false;  // the log holds only what came once the page showed
};

// A test of one page of class P: the book opened and paged to it before
// each test, `page` the page on show.
template <class P>
class PageFixture : public BookFixture {
  protected:
    explicit PageFixture(PageAt at) : BookFixture(at.framePerTap), at_(at) {}
    void SetUp() override { openPage(); }
    void TearDown() override {
        page.reset();
        BookFixture::TearDown();
    }

  public:
    void openPage() {
        open();
        if (HasFatalFailure()) return;
        turnTo(at_.story, at_.nexts);
        page = pageIn<P>(*player, "histoire00" + std::to_string(at_.story) + "Clip");
        ASSERT_NE(page, nullptr);
        if (at_.freshLog) log.clear();
    }
    // The book closed and opened again on the page.
    void reopen() {
        TearDown();
        openPage();
    }

    std::shared_ptr<P> page;

  private:
    PageAt at_;
};

}  // namespace book_test
