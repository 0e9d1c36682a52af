/*
 * Connects the book's behaviour classes and its two sound catalogues to the runtime.
 * registerBookClasses enters the classes by name, partly through the helpers of the bonus games
 * and the stories, and sets a fallback that builds a placeholder for page names. attachBook and
 * detachBook hand the player to both catalogues and take it away again.
 */
#include "shell/book.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "bonus/bonus_clip.h"
#include "bonus/bonus_games.h"
#include "pages/placeholder_page.h"
#include "shell/main_menu.h"
#include "shell/main_timeline.h"
#include "shell/option_panel.h"
#include "shell/quit_dialog.h"
#include "sound/soundFumbo.h"
#include "sound/soundFumboV04.h"
#include "stories/story1/story1.h"
#include "stories/story2/story2.h"
#include "stories/story3/story3.h"
#include "stories/story4/story4.h"
#include "stories/story5/story5.h"

namespace {
// A page class: "page", two digits, "_" and the artwork library number.
bool isPageClass(const std::string& name) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const std::string_view prefix = "page";
    // At least eight characters are needed, which keeps the indexes below in range and refuses
    // "page12_", where all_of would accept the empty rest. "page03_120" passes, "page3_120" does
    // not.
    if (name.size() < prefix.size() + 4 || !name.starts_with(prefix)) return false;
    const std::size_t n = prefix.size();
    if (!digit(name[n]) || !digit(name[n + 1]) || name[n + 2] != '_') return false;
    return std::all_of(name.begin() + long(n) + 3, name.end(), digit);
}
}  // namespace

void registerBookClasses(rt::ClassRegistry& classes) {
    classes.add<MainTimeline>("MainTimeline");
    classes.add<mainMenuClip_16>("mainMenuClip_16");
    classes.add<optionClip_58>("optionClip_58");
    classes.add<bonusClip_850>("bonusClip_850");
    registerBonusGames(classes);
    classes.add<quit_1>("quit_1");
    registerStory1(classes);
    registerStory2(classes);
    registerStory3(classes);
    registerStory4(classes);
    registerStory5(classes);
    // A page of the artwork that no story registers is not built yet: it
    // plays as the placeholder page, which sets itself up and shows its
    // first text.
    classes.setFallback([](const std::string& name) -> std::optional<rt::ClassRegistry::Supplied> {
        // Other unknown names get nothing from here, so a misspelt class name is not hidden behind
        // a placeholder page.
        if (!isPageClass(name)) return std::nullopt;
        // The needs are built for each name because the text set depends on the page, while the
        // reward clips are the same for all placeholder pages.
        rt::ClassNeeds needs{{PlaceholderPage::textSetOf(name) + "EN"}, {}, 1};
        for (const char* clip : Page::kRewardClips) needs.children.push_back(clip);
        return rt::ClassRegistry::Supplied{
            [](rt::Player& p) { return std::make_shared<PlaceholderPage>(p); }, std::move(needs)};
    });
}

void attachBook(rt::Player& player) {
    soundFumboV04::attach(&player);
    soundFumbo::attach(&player);
}

// Both catalogues hold a plain pointer to the player, so both must be given null here; a catalogue
// added to attachBook belongs here too.
void detachBook() {
    soundFumboV04::attach(nullptr);
    soundFumbo::attach(nullptr);
}
