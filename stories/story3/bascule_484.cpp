#include "stories/story3/bascule_484.h"

bascule_484::bascule_484(rt::Player& player) : MovieClip(player) {
    addFrameScript(1, &bascule_484::frame1);
    addFrameScript(14, &bascule_484::frame14);
    addFrameScript(20, &bascule_484::frame20);
    addFrameScript(24, &bascule_484::frame24);
    addFrameScript(38, &bascule_484::frame38);
    addFrameScript(44, &bascule_484::frame44);
    addFrameScript(48, &bascule_484::frame48);
    addFrameScript(61, &bascule_484::frame61);
    addFrameScript(65, &bascule_484::frame65);
}

rt::ClassNeeds bascule_484::needs() {
    rt::ClassNeeds n;
    n.children = {"basculeAnim"};
    n.frames = kLastFrame;
    return n;
}

void bascule_484::playAnim(int frame) {
    if (auto anim = child("basculeAnim")) anim->gotoAndPlay(frame);
}

// Resting.
void bascule_484::frame1() {
    stop();
}
// The first tip is over.
void bascule_484::frame14() {
    stop();
}
// Fumbo's end goes down: the friends hop.
void bascule_484::frame20() {
    playAnim(2);
}
void bascule_484::frame24() {
    stop();
}
void bascule_484::frame38() {
    stop();
}
// Again, higher.
void bascule_484::frame44() {
    playAnim(8);
}
void bascule_484::frame48() {
    stop();
}
void bascule_484::frame61() {
    stop();
}
// The seesaw springs back and throws Fumbo over to his friends.
void bascule_484::frame65() {
    playAnim(14);
}
