/*
 * Runs the main menu, where taps play sounds and animations or move the parent timeline to a story
 * or the bonus part. setUp, the script of frame 1, chooses the texts for the language, resets the
 * flags and connects the tap handlers. Friends share tapFriend, driven by a table, and stories
 * share openStory. The flag secondTitre links the title, Fumbo and friend handlers: it decides
 * whether the next tap on the title starts the intro or stops it.
 */
#include "shell/main_menu.h"

#include "pages/text_variants.h"
#include "sound/soundFumboV04.h"
#include "sound/sound_key.h"

// One of the four friends: tap area, voice, animation, inner clip, look flag.
struct mainMenuClip_16::Friend {
    const char* area;
    void (mainMenuClip_16::*handler)(rt::Event&);
    sound::Key voice;
    const char* animation;
    const char* inner;
    // A pointer to member, so one static table serves every menu object; tapFriend applies it to
    // its own instance.
    bool mainMenuClip_16::*silhouette;
};

// The tap handlers pick their entry by position, so reordering the table means changing their
// indexes as well.
const mainMenuClip_16::Friend mainMenuClip_16::kFriends[4] = {
    {"ACTecureuil", &mainMenuClip_16::onContinueTapecureuil, soundFumboV04::ecureuilNormal,
     "ecureuilAnim", "ecureuil", &mainMenuClip_16::silouhetteecureuil},
    {"ACTlapin", &mainMenuClip_16::onContinueTaplapin, soundFumboV04::lapinNormal, "lapinAnim",
     "lapin", &mainMenuClip_16::silouhettelapin},
    {"ACTcochon", &mainMenuClip_16::onContinueTapcochon, soundFumboV04::cochonNormal, "cochonAnim",
     "cochon", &mainMenuClip_16::silouhettecochon},
    {"ACTrenard", &mainMenuClip_16::onContinueTaprenard, soundFumboV04::renardNormal, "renardAnim",
     "renard", &mainMenuClip_16::silouhetterenard},
};

mainMenuClip_16::mainMenuClip_16(rt::Player& player) : MovieClip(player) {
    addFrameScript(1, &mainMenuClip_16::setUp);
}

// A dotted name is a clip inside another: "amis.lapinAnim" matches the two-step lookup in
// tapFriend. Clips newly used by the handlers should be listed here too.
rt::ClassNeeds mainMenuClip_16::needs() {
    rt::ClassNeeds n;
    n.children = {
        "titre",          "starWin",         "ACTfumbo",        "fumbo",       "ACTecureuil",
        "ACTlapin",       "ACTcochon",       "ACTrenard",       "amis",        "amis.ecureuilAnim",
        "amis.lapinAnim", "amis.cochonAnim", "amis.renardAnim", "Histoire001", "Histoire002",
        "Histoire003",    "Histoire004",     "Histoire005",     "Bonus"};
    for (const auto& name : TextVariants::names("texte")) n.children.push_back(name);
    return n;
}

void mainMenuClip_16::setUp() {
    player().setInputMode(rt::InputMode::TouchPoint);
    langueCourante = player().language();
    trace(langueCourante);
    TextVariants(*this, "texte").choose(langueCourante);
    // Starting at false makes the first tap on the title stop the intro and the second one start
    // it.
    secondTitre = false;
    silouhetteecureuil = silouhettelapin = silouhettecochon = silouhetterenard = false;
    // A name without a child is skipped, so the other areas still get their handlers.
    auto on = [this](const char* name, void (mainMenuClip_16::*handler)(rt::Event&)) {
        if (auto c = getChildByName(name)) c->addEventListener(rt::EventType::Click, this, handler);
    };
    on("titre", &mainMenuClip_16::onContinueTapTitre);
    on("ACTfumbo", &mainMenuClip_16::onContinueTapFumbo);
    for (const Friend& f : kFriends) on(f.area, f.handler);
    on("Histoire001", &mainMenuClip_16::onTouchTapHistoire001);
    on("Histoire002", &mainMenuClip_16::onTouchTapHistoire002);
    on("Histoire003", &mainMenuClip_16::onTouchTapHistoire003);
    on("Histoire004", &mainMenuClip_16::onTouchTapHistoire004);
    on("Histoire005", &mainMenuClip_16::onTouchTapHistoire005);
    on("Bonus", &mainMenuClip_16::onTouchTapBonus);
}

void mainMenuClip_16::animateTitle() {
    TextVariants(*this, "texte").gotoAndPlay(2);
    if (auto star = child("starWin")) star->gotoAndPlay(2);
}

// Each tap flips between starting and stopping the intro, and the title animation runs either way.
// From the reset state the taps go stop, start, stop.
void mainMenuClip_16::onContinueTapTitre(rt::Event&) {
    if (secondTitre) {
        soundFumboV04::playintro();
        secondTitre = false;
        animateTitle();
        // If the intro plays to its end, ecoutestopintro sets the flag again; otherwise the next
        // tap would try to stop a sound that is already over.
        soundFumboV04::stopintro.addEventListener(rt::EventType::SoundComplete, this,
                                                  &mainMenuClip_16::ecoutestopintro);
    } else {
        soundFumboV04::stopintro.stop();
        secondTitre = true;
        animateTitle();
    }
}

void mainMenuClip_16::ecoutestopintro(rt::Event&) {
    secondTitre = true;
    // The listener removes itself after one completion; the next start of the intro adds it again.
    soundFumboV04::stopintro.removeEventListener(rt::EventType::SoundComplete, this,
                                                 &mainMenuClip_16::ecoutestopintro);
}

void mainMenuClip_16::onContinueTapFumbo(rt::Event&) {
    soundFumboV04::playfumboNormal();
    if (auto f = child("fumbo")) f->gotoAndPlay(2);
    soundFumboV04::stopintro.stop();
    // The intro has just been stopped, so the next tap on the title should start it.
    secondTitre = true;
}

// Common to the four friends: silences the intro, plays the voice, runs the animation and switches
// the inner clip between its two looks.
void mainMenuClip_16::tapFriend(const Friend& f) {
    soundFumboV04::stopintro.stop();
    secondTitre = true;
    f.voice.play();
    auto amis = child("amis");
    // A missing clip turns the later lookups into null, so the voice still plays and the flag
    // still flips.
    auto anim = amis ? amis->child(f.animation) : nullptr;
    if (anim) anim->gotoAndPlay(2);
    auto inner = anim ? anim->child(f.inner) : nullptr;
    bool& silhouette = this->*f.silhouette;
    // The flag starts at false, so the first tap shows frame 2, the second frame 1, and so on.
    if (inner) inner->gotoAndStop(silhouette ? 1 : 2);
    silhouette = !silhouette;
}

// A listener receives just the event, so each friend has its own small handler that supplies the
// table entry.
void mainMenuClip_16::onContinueTapecureuil(rt::Event&) {
    tapFriend(kFriends[0]);
}
void mainMenuClip_16::onContinueTaplapin(rt::Event&) {
    tapFriend(kFriends[1]);
}
void mainMenuClip_16::onContinueTapcochon(rt::Event&) {
    tapFriend(kFriends[2]);
}
void mainMenuClip_16::onContinueTaprenard(rt::Event&) {
    tapFriend(kFriends[3]);
}

// The label must exist on the parent's timeline. If the parent is not a MovieClip, the menu stays
// where it is but the sounds still change.
void mainMenuClip_16::openStory(const char* label) {
    if (auto* root = dynamic_cast<rt::MovieClip*>(parent())) root->gotoAndStop(label);
    soundFumboV04::playdebutChapitre();
    soundFumboV04::stopintro.stop();
}

void mainMenuClip_16::onTouchTapHistoire001(rt::Event&) {
    openStory("histoire001");
}
void mainMenuClip_16::onTouchTapHistoire002(rt::Event&) {
    openStory("histoire002");
}
void mainMenuClip_16::onTouchTapHistoire003(rt::Event&) {
    openStory("histoire003");
}
void mainMenuClip_16::onTouchTapHistoire004(rt::Event&) {
    openStory("histoire004");
}
void mainMenuClip_16::onTouchTapHistoire005(rt::Event&) {
    openStory("histoire005");
}

void mainMenuClip_16::onTouchTapBonus(rt::Event&) {
    // The bonus part is reached by frame number, not by label, so this number must follow if
    // frames of the main timeline are moved.
    if (auto* root = dynamic_cast<rt::MovieClip*>(parent())) root->gotoAndStop(71);
    soundFumboV04::playdebutBonus();
    soundFumboV04::stopintro.stop();
}
