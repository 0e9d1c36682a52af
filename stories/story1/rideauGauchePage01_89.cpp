/*
 * Halts the clip on its first frame so that it does not run on by itself, and plays a sound from
 * the script of frame 2.
 */
#include "stories/story1/rideauGauchePage01_89.h"

#include "sound/soundFumboV04.h"

rideauGauchePage01_89::rideauGauchePage01_89(rt::Player& player) : MovieClip(player) {
    addFrameScript(1, &rideauGauchePage01_89::frame1);
    addFrameScript(2, &rideauGauchePage01_89::frame2);
}

rt::ClassNeeds rideauGauchePage01_89::needs() {
    return {{}, {}, 3};
}

void rideauGauchePage01_89::frame1() {
    stop();
}

void rideauGauchePage01_89::frame2() {
    soundFumboV04::playrideaux();
}
