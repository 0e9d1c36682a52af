/*
 * Shows six bonus games, one per frame, stopping on each so that a game stays until something else
 * moves the clip. Only frame 1 reads the language, chooses the texts and wires the home icon, so
 * entering at a later frame first leaves these undone.
 */
#include "bonus/bonus_clip.h"

#include "pages/text_variants.h"
#include "sound/soundFumboV04.h"

bonusClip_850::bonusClip_850(rt::Player& player) : MovieClip(player) {
    addFrameScript(1, &bonusClip_850::frame1);
    for (int frame = 2; frame <= 6; ++frame) addFrameScript(frame, &bonusClip_850::stopHere);
}

rt::ClassNeeds bonusClip_850::needs() {
    rt::ClassNeeds n;
    n.children = {"iconeHome"};
    // Game n on frame n.
    for (int game = 1; game <= 6; ++game) n.children.push_back("bonusPage0" + std::to_string(game));
    for (const auto& name : TextVariants::names("texte")) n.children.push_back(name);
    n.frames = 6;
    return n;
}

void bonusClip_850::frame1() {
    langueCourante = player().language();
    trace(langueCourante);
    TextVariants(*this, "texte").choose(langueCourante);
    stop();
    if (auto home = getChildByName("iconeHome"))
        home->addEventListener(rt::EventType::TouchTap, this, &bonusClip_850::onTouchTapiconeHome);
}

// Under a parent that is not a MovieClip the jump to the menu is skipped, but both sound calls
// still run.
void bonusClip_850::onTouchTapiconeHome(rt::Event&) {
    soundFumboV04::playonglets();
    if (auto* root = dynamic_cast<rt::MovieClip*>(parent())) root->gotoAndStop("mainMenu");
    soundFumboV04::stopdebutBonus.stop();
}
