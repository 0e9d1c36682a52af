#include "shell/book.h"

#include "bonus/bonus_clip.h"
#include "bonus/bonus_games.h"
#include "pages/placeholder_page.h"
#include "shell/main_menu.h"
#include "shell/main_timeline.h"
#include "shell/option_panel.h"
#include "shell/quit_dialog.h"
#include "sound/soundFumbo.h"
#include "sound/soundFumboV04.h"
#include "stories/story1/oiseauAnim_74.h"
#include "stories/story1/page01_70.h"
#include "stories/story1/page02_106.h"
#include "stories/story1/page03_136.h"
#include "stories/story1/rideauGauchePage01_89.h"
#include "stories/story2/page01_219.h"
#include "stories/story3/basculeAnim_485.h"
#include "stories/story3/bascule_484.h"
#include "stories/story3/ecureuilPage02Anim_471.h"
#include "stories/story3/fumboPage02Anim_465.h"
#include "stories/story3/lapinPage02Anim_468.h"
#include "stories/story3/page02_452.h"
#include "stories/story3/page03_482.h"
#include "stories/story4/page01_560.h"
#include "stories/story4/page03_616.h"
#include "stories/story5/page01_708.h"
#include "stories/story5/page02_748.h"

namespace {
// The pages of the five stories, by their class names.
const char* const kPageClasses[] = {
    "page04_164", "page05_185", "page06_201", "page02_272", "page03_297", "page04_319",
    "page05_349", "page06_372", "page07_402", "page01_424", "page04_509", "page05_536",
    "page02_586", "page06_648", "page07_672", "page03_777", "page04_798", "page05_822",
};
}  // namespace

void registerBookClasses(rt::ClassRegistry& classes) {
    classes.add<MainTimeline>("MainTimeline");
    classes.add<mainMenuClip_16>("mainMenuClip_16");
    classes.add<optionClip_58>("optionClip_58");
    classes.add<bonusClip_850>("bonusClip_850");
    registerBonusGames(classes);
    classes.add<quit_1>("quit_1");
    classes.add<page01_560>("page01_560");
    classes.add<page03_616>("page03_616");
    classes.add<page01_708>("page01_708");
    classes.add<page02_748>("page02_748");
    classes.add<page02_452>("page02_452");
    classes.add<page03_482>("page03_482");
    classes.add<bascule_484>("bascule_484");
    classes.add<basculeAnim_485>("basculeAnim_485");
    classes.add<lapinPage02Anim_468>("lapinPage02Anim_468");
    classes.add<ecureuilPage02Anim_471>("ecureuilPage02Anim_471");
    classes.add<fumboPage02Anim_465>("fumboPage02Anim_465");
    classes.add<page01_219>("page01_219");
    classes.add<page01_70>("page01_70");
    classes.add<page02_106>("page02_106");
    classes.add<page03_136>("page03_136");
    classes.add<rideauGauchePage01_89>("rideauGauchePage01_89");
    classes.add<oiseauAnim_74>("oiseauAnim_74");
    for (const char* page : kPageClasses) {
        const rt::ClassNeeds needs{{PlaceholderPage::textSetOf(page) + "EN", "starWin", "starWin2",
                                    "next_arrow_indication"},
                                   {},
                                   1};
        classes.add(
            page, [](rt::Player& p) { return std::make_shared<PlaceholderPage>(p); }, needs);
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
