/*
 * Runs the quit question from both sides: quit_1 sets up the dialog's text and its no button,
 * while the main timeline loads the dialog and acts on the answer. A first back key starts the
 * load, onquitLoader puts the loaded content on the stage and connects the buttons, and quitClick
 * records that the question is pending.
 */
#include "shell/quit_dialog.h"

#include "pages/text_variants.h"
#include "shell/main_timeline.h"
#include "sound/soundFumbo.h"

namespace {
const char* const kQuitAsset = "quit-50fps";
}

quit_1::quit_1(rt::Player& player) : MovieClip(player) {
    addFrameScript(1, &quit_1::setUp);
}

rt::ClassNeeds quit_1::needs() {
    rt::ClassNeeds n;
    n.children = {"ACToui", "ACTnon", "non", "fond", "bulle", "ecureuil"};
    for (const auto& name : TextVariants::names("texte")) n.children.push_back(name);
    return n;
}

void quit_1::setUp() {
    stop();
    player().setInputMode(rt::InputMode::TouchPoint);
    langueCourante = player().language();
    trace(langueCourante);
    TextVariants(*this, "texte").choose(langueCourante);
    if (auto no = getChildByName("ACTnon"))
        no->addEventListener(rt::EventType::TouchTap, this, &quit_1::onTouchTapACTnon);
}

void quit_1::onTouchTapACTnon(rt::Event&) {
    if (auto anim = child("non")) anim->gotoAndPlay(2);
    soundFumbo::playonglets();
}

// The back key on the main timeline: the first press asks, the second quits.

void MainTimeline::handleKeys(rt::Event& e) {
    if (e.keyCode != rt::Key::Back) return;
    if (quitClick) {
        player().exit();
        return;
    }
    quitLoader = std::make_shared<rt::Loader>(player());
    player().stopAllSounds();
    soundFumbo::playquit();
    quitLoader->load(kQuitAsset);
    player().stage().addChild(quitLoader);
    e.preventDefault();
    // Set before the load completes, so a second back key quits even if the dialog is not visible
    // yet.
    quitClick = true;
    quitLoader->addEventListener(rt::EventType::Complete, this, &MainTimeline::onquitLoader);
}

void MainTimeline::onquitLoader(rt::Event&) {
    // Empties the member but keeps the loader alive to the end of this call; a further completion
    // would find null and return.
    auto loader = std::move(quitLoader);
    if (!loader) return;
    quitClip = loader->content();
    if (!quitClip) return;
    rt::Stage& stage = player().stage();
    stage.addChild(quitClip);
    stage.removeChild(*loader);  // the empty loader serves nothing more
    auto* dialog = quitClip->asContainer();
    auto quit = dialog ? dialog->getChildByName("quit") : nullptr;
    auto* content = quit ? quit->asContainer() : nullptr;
    if (!content) return;
    if (auto yes = content->getChildByName("ACToui"))
        yes->addEventListener(rt::EventType::TouchBegin, this, &MainTimeline::onTouchBeginACToui);
    if (auto no = content->getChildByName("ACTnon"))
        no->addEventListener(rt::EventType::TouchBegin, this, &MainTimeline::onTouchBeginACTnon);
}

void MainTimeline::onTouchBeginACToui(rt::Event&) {
    player().exit();
}

void MainTimeline::onTouchBeginACTnon(rt::Event&) {
    // Removal needs the clip, so it comes before the reset. Clearing quitClick makes the next back
    // key ask again.
    if (quitClip) player().stage().removeChild(*quitClip);
    player().stopAllSounds();
    quitClip.reset();
    quitClick = false;
}
