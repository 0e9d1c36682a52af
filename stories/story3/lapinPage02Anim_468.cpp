/*
 * Starts the slide sound on frame 1 and halts the playhead on frame 51, so one run of the clip
 * gives one sound.
 */
#include "stories/story3/lapinPage02Anim_468.h"

#include "sound/soundFumboV04.h"

lapinPage02Anim_468::lapinPage02Anim_468(rt::Player& player) : MovieClip(player) {
    addFrameScript(1, &lapinPage02Anim_468::frame1);
    // Shares kLastFrame with needs(), so changing the length moves the stop too.
    addFrameScript(kLastFrame, &lapinPage02Anim_468::frame51);
}

rt::ClassNeeds lapinPage02Anim_468::needs() {
    rt::ClassNeeds n;
    n.frames = kLastFrame;
    return n;
}

// The slide sounds as soon as the clip is made.
void lapinPage02Anim_468::frame1() {
    soundFumboV04::playglisser();
}

void lapinPage02Anim_468::frame51() {
    stop();
}
