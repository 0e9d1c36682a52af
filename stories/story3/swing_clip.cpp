/*
 * Drives a swing by frame scripts alone: a playing clip changes its pose clip on the way and jumps
 * back at each loop's end.
 */
#include "stories/story3/swing_clip.h"

// Only a reference to the row is kept, so it must outlive the clip.
SwingClip::SwingClip(rt::Player& player, const Frames& frames)
    : MovieClip(player), frames_(frames) {
    // Resting until the page pushes it.
    addFrameScript(1, [this] { stop(); });
    addFrameScript(kGentlePose, [this] { pose(2); });
    addFrameScript(kBackPose, [this] { pose(1); });
    addFrameScript(kGentleLoopEnd, [this] { gotoAndPlay(kGentleLoopStart); });
    addFrameScript(frames_.bigPose, [this] { pose(4); });
    addFrameScript(frames_.bigLoopEnd, [this] { gotoAndPlay(kBigLoopStart); });
}

rt::ClassNeeds SwingClip::needsOf(const Frames& frames) {
    rt::ClassNeeds n;
    n.children = {frames.pose};
    n.frames = frames.bigLoopEnd;
    return n;
}

void SwingClip::pose(int frame) {
    if (auto p = child(frames_.pose)) p->gotoAndStop(frame);
}
