#include "shell/book.h"

#include "bonus/bonus_clip.h"
#include "pages/placeholder_page.h"
#include "shell/main_menu.h"
#include "shell/main_timeline.h"
#include "shell/option_panel.h"
#include "shell/quit_dialog.h"
#include "sound/soundFumbo.h"
#include "sound/soundFumboV04.h"

namespace {
// The pages of the five stories, by their class names.
const char* const kPageClasses[] = {
    "page01_70",  "page02_106", "page03_136", "page04_164", "page05_185", "page06_201",
    "page01_219", "page02_272", "page03_297", "page04_319", "page05_349", "page06_372",
    "page07_402", "page01_424", "page02_452", "page03_482", "page04_509", "page05_536",
    "page01_560", "page02_586", "page03_616", "page06_648", "page07_672", "page01_708",
    "page02_748", "page03_777", "page04_798", "page05_822",
};
}  // namespace

void registerBookClasses(rt::ClassRegistry& classes) {
    classes.add<MainTimeline>("MainTimeline");
    classes.add<mainMenuClip_16>("mainMenuClip_16");
    classes.add<optionClip_58>("optionClip_58");
    classes.add<bonusClip_850>("bonusClip_850");
    classes.add<quit_1>("quit_1");
    for (const char* page : kPageClasses) {
        const rt::ClassNeeds needs{{PlaceholderPage::textSetOf(page) + "EN", "starWin", "starWin2",
                                    "next_arrow_indication"},
                                   {},
                                   1};
        classes.add(page, [](rt::Player& p) { return std::make_shared<PlaceholderPage>(p); }, needs);
    }
}

void attachBook(rt::Player& player) {
    soundFumboV04::attach(&player);
    soundFumbo::attach(&player);
}

void detachBook() {
    soundFumboV04::attach(nullptr);
    soundFumbo::attach(nullptr);
}
