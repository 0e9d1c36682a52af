/*
 * Shows the options text for the player's language and slides the panel by changing only its y,
 * from -657 when closed to 266 when open. The store banner is hidden while the panel is open and
 * shown again on closing.
 */
#include "shell/option_panel.h"

#include "pages/text_variants.h"
#include "shell/main_timeline.h"
#include "sound/soundFumbo.h"

optionClip_58::optionClip_58(rt::Player& player) : MovieClip(player) {
    addFrameScript(1, &optionClip_58::setUp);
}

rt::ClassNeeds optionClip_58::needs() {
    rt::ClassNeeds n;
    for (const auto& name : TextVariants::names("texte")) n.children.push_back(name);
    return n;
}

void optionClip_58::setUp() {
    stop();
    langueCourante = player().language();
    trace(langueCourante);
    TextVariants(*this, "texte").choose(langueCourante);
}

// The main timeline opens and closes the panel.

void MainTimeline::onClickOption2(rt::Event&) {
    auto panel = child("optionClip");
    if (!panel) return;
    panel->setY(optionClip_58::kOpenY);
    if (promotion) promotion->setBannerVisible(false);
    soundFumbo::playonglets();
    // The closing click is heard on the panel itself, and only while it is open: onClickBtn_Close
    // removes this listener again.
    panel->addEventListener(rt::EventType::Click, this, &MainTimeline::onClickBtn_Close);
}

void MainTimeline::onClickBtn_Close(rt::Event&) {
    auto panel = child("optionClip");
    if (!panel) return;
    panel->setY(optionClip_58::kClosedY);
    if (promotion) promotion->setBannerVisible(true);
    panel->removeEventListener(rt::EventType::Click, this, &MainTimeline::onClickBtn_Close);
    soundFumbo::playonglets();
}
