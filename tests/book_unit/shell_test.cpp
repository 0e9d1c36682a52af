// The book's shell on its real artwork: what the event log alone cannot show.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "pages/refs_x.h"
#include "runtime/player.h"
#include "shell/book.h"
#include "tests/book_unit/book_fixture.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = FUMBO_ASSET_DIR;

class Book : public book_test::BookFixture {
  protected:
    // The book opened from an asset root.
    void open(const fs::path& assets = kAssets) {
        rt::PlayerOptions options = book_test::options();
        options.assetRoot = assets;
        BookFixture::open(options);
    }
    void key(rt::Key k) {
        player->keyDown(k);
        player->deliverEvents();
    }
};

TEST_F(Book, ArtworkHasWhatEveryClassNeeds) {
    rt::ClassRegistry classes;
    registerBookClasses(classes);
    EXPECT_EQ(rt::checkClasses(*rt::loadLibrary(kAssets / "artwork"), classes),
              std::vector<std::string>{});
    EXPECT_EQ(
        rt::checkClasses(*rt::loadLibraryFile(kAssets / "quit-50fps" / "quit-50fps.json"), classes),
        std::vector<std::string>{});
}

// Story 3 arms its tilting game on every arrival at page 2 and disarms it
// whenever page 2 is left by paging; entering the story leaves the flag.
TEST_F(Book, Story3PagingArmsTheTiltOnPage2) {
    open();
    RefsX::shakeIt04 = true;
    tap("Histoire003");
    EXPECT_TRUE(RefsX::shakeIt04);
    struct Step {
        const char* button;
        int page;
        bool disarmed;
    };
    const Step steps[] = {{"nextBtn", 2, false}, {"nextBtn", 3, true},  {"prevBtn", 2, false},
                          {"prevBtn", 1, true},  {"nextBtn", 2, false}, {"nextBtn", 3, true},
                          {"nextBtn", 4, true},  {"prevBtn", 3, true},  {"prevBtn", 2, false}};
    for (const Step& s : steps) {
        tap(s.button);
        auto story = std::dynamic_pointer_cast<rt::MovieClip>(
            player->stage().findDescendant("histoire003Clip"));
        ASSERT_NE(story, nullptr);
        EXPECT_EQ(story->currentFrame(), s.page) << s.button;
        EXPECT_EQ(RefsX::shakeIt04, s.disarmed) << "on page " << s.page;
    }
    RefsX::shakeIt04 = false;
}

// Without its packaged asset the dialog never shows; the book stays open
// until the second press.
TEST_F(Book, QuitWithoutTheDialogAssetClosesOnTheSecondPress) {
    const fs::path assets =
        fs::temp_directory_path() / ("fumbo_noquit_" + std::to_string(::getpid()));
    fs::remove_all(assets);
    fs::create_directories(assets);
    fs::create_directory_symlink(kAssets / "artwork", assets / "artwork");
    fs::create_directory_symlink(kAssets / "AS", assets / "AS");
    open(assets);
    key(rt::Key::Back);
    player->runFrames(5);
    EXPECT_FALSE(player->exited());
    EXPECT_EQ(player->stage().findDescendant("quit"), nullptr);
    key(rt::Key::Back);
    EXPECT_TRUE(player->exited());
    fs::remove_all(assets);
}

}  // namespace
