/*
 * Halts the clip at frames 1, 7, 13 and 37, so a jump to frame 2, 8 or 14 plays one stretch and
 * rests at its end.
 */
#include "stories/story3/basculeAnim_485.h"

basculeAnim_485::basculeAnim_485(rt::Player& player) : MovieClip(player) {
    addFrameScript(1, &basculeAnim_485::frame1);
    addFrameScript(7, &basculeAnim_485::frame7);
    addFrameScript(13, &basculeAnim_485::frame13);
    addFrameScript(kLastFrame, &basculeAnim_485::frame37);
}

rt::ClassNeeds basculeAnim_485::needs() {
    rt::ClassNeeds n;
    n.children = {"ecureuilPage03", "lapinPage03", "fumboPage03"};
    n.frames = kLastFrame;
    return n;
}

void basculeAnim_485::frame1() {
    stop();
}
void basculeAnim_485::frame7() {
    stop();
}
void basculeAnim_485::frame13() {
    stop();
}
void basculeAnim_485::frame37() {
    stop();
}
