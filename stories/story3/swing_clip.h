// A friend on a swing of story 3 page 4 (lapinPage04_515, ecureuilPage04_513,
// fumboPage04_511). Started from frame 2 it swings gently for ever (frames 10
// to 48, its pose clip changing at 12 and 31); started from 49 it takes its
// big-swing pose and swings big for ever (from 60 to the end of its big
// loop). The three differ only in a few frames, given by their Frames row.
#pragma once

#include "runtime/artwork.h"
#include "runtime/movie_clip.h"

class SwingClip : public rt::MovieClip {
  public:
    struct Frames {
        const char* pose;  // the pose clip inside ("lapinBalance")
        int bigPose;       // the pose clip shows its frame 4
        int bigLoopEnd;    // back to the big loop's start
    };
    // Frame scripts common to the three.
    static constexpr int kGentleLoopStart = 10;
    static constexpr int kGentlePose = 12;  // pose clip shows frame 2
    static constexpr int kBackPose = 31;    // pose clip shows frame 1
    static constexpr int kGentleLoopEnd = 48;
    static constexpr int kBigLoopStart = 60;

    SwingClip(rt::Player& player, const Frames& frames);
    static rt::ClassNeeds needsOf(const Frames& frames);

  private:
    void pose(int frame);
    const Frames& frames_;
};
