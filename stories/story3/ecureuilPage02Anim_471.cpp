/*
 * Starts the slide sound on frame 1 and halts the playhead on frame 61, so one run of the clip
 * gives one sound.
 */
#include "stories/story3/ecureuilPage02Anim_471.h"

#include "sound/soundFumboV04.h"

ecureuilPage02Anim_471::ecureuilPage02Anim_471(rt::Player& player) : MovieClip(player) {
    addFrameScript(1, &ecureuilPage02Anim_471::frame1);
    // needs() reports this same constant as the frame count, so the stop stays on the last frame.
    addFrameScript(kLastFrame, &ecureuilPage02Anim_471::frame61);
}

rt::ClassNeeds ecureuilPage02Anim_471::needs() {
    rt::ClassNeeds n;
    n.frames = kLastFrame;
    return n;
}

// The slide sounds as soon as the clip is made.
void ecureuilPage02Anim_471::frame1() {
    soundFumboV04::playglisser();
}

void ecureuilPage02Anim_471::frame61() {
    stop();
}
