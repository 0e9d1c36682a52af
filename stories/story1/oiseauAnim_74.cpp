/*
 * Two frame scripts park the clip and sound its coo.
 */
#include "stories/story1/oiseauAnim_74.h"

#include "sound/soundFumboV04.h"

oiseauAnim_74::oiseauAnim_74(rt::Player& player) : MovieClip(player) {
    addFrameScript(1, &oiseauAnim_74::frame1);
    addFrameScript(2, &oiseauAnim_74::frame2);
}

rt::ClassNeeds oiseauAnim_74::needs() {
    return {{}, {}, 3};
}

void oiseauAnim_74::frame1() {
    // Without this, playback would run on into frame 2 and coo unasked.
    stop();
}

void oiseauAnim_74::frame2() {
    soundFumboV04::playvolTourterelle();
}
