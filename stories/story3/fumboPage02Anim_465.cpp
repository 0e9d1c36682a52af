/*
 * Starts Fumbo's own slide sound on frame 1 and halts the playhead on frame 31, so one run gives
 * one sound.
 */
#include "stories/story3/fumboPage02Anim_465.h"

#include "sound/soundFumboV04.h"

fumboPage02Anim_465::fumboPage02Anim_465(rt::Player& player) : MovieClip(player) {
    addFrameScript(1, &fumboPage02Anim_465::frame1);
    addFrameScript(kLastFrame, &fumboPage02Anim_465::frame31);
}

rt::ClassNeeds fumboPage02Anim_465::needs() {
    rt::ClassNeeds n;
    n.frames = kLastFrame;
    // Besides the frame count, this clip declares a child by name, fumboPage02Descend.
    n.children = {"fumboPage02Descend"};
    return n;
}

// The slide sounds as soon as the clip is made.
void fumboPage02Anim_465::frame1() {
    soundFumboV04::playglisserFumbo();
}

void fumboPage02Anim_465::frame31() {
    stop();
}
