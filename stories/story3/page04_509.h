// Story 3 page 4: the swings. The rabbit, the squirrel and Fumbo sit on
// three swings. The child pushes them in a fixed order, rabbit, squirrel,
// Fumbo, and again: the first pass sets each swinging gently, the second
// sends each into a big swing. A hand shows the swing to push. When all
// three swing big the reward follows 800 ms later, and the pushing can go
// on: the passes start over, without further texts or rewards.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pages/page.h"

class page04_509 : public Page {
  public:
    explicit page04_509(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage04"};

    // The rabbit has been pushed once; each friend swings big.
    bool lapinBalance = false;
    bool lapinLoop = false;
    bool ecureuilLoop = false;
    bool fumboLoop = false;

    // One push area (onTouchTap + its name): the friend it pushes and the
    // frame the friend plays from, the area shown next, and the flag the
    // push sets, if any. Only one area is shown at a time; the last shows
    // the first again.
    struct Push {
        const char* area;
        const char* character;
        int from;
        const char* next;
        bool page04_509::*flag;
    };
    // Frames of a friend's swing (see SwingClip).
    static constexpr int kGentle = 2;
    static constexpr int kBig = 49;
    static constexpr std::array<Push, 6> kPushes{{
        {"ACTlapin01Page04", "lapinPage04", kGentle, "ACTecureuil01Page04",
         &page04_509::lapinBalance},
        {"ACTecureuil01Page04", "ecureuilPage04", kGentle, "fumbo01Page04", nullptr},
        {"fumbo01Page04", "fumboPage04", kGentle, "ACTlapin02Page04", nullptr},
        {"ACTlapin02Page04", "lapinPage04", kBig, "ecureuil02Page04", &page04_509::lapinLoop},
        {"ecureuil02Page04", "ecureuilPage04", kBig, "fumbo02Page04", &page04_509::ecureuilLoop},
        {"fumbo02Page04", "fumboPage04", kBig, "ACTlapin01Page04", &page04_509::fumboLoop},
    }};
    // Further push areas the artwork holds: hidden at set-up, never used.
    static constexpr std::array<const char*, 3> kUnusedAreas{"ACTlapin03Page04", "ecureuil03Page04",
                                                             "fumbo03Page04"};

    static constexpr std::array<const char*, 8> kClips{
        "lapinPage04",      "ecureuilPage04", "fumboPage04", "ACTlapin03Page04",
        "ecureuil03Page04", "fumbo03Page04",  "portique",    "fondHistoire013"};

    static constexpr double kRewardDelayMs = 800;
    // Text frames: after the first push, and when all three swing big.
    static constexpr int kTextPushed = 2;
    static constexpr int kTextAllBig = 3;

    void setUp();

    // Every push area's touch-begin: the row of the area touched.
    void onTouchTapPush(rt::Event& e);
    void enterFrameArrowPage04(rt::Event& e);
    void enterFrameArrow02Page04(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

    // The push areas and their friends, for the artwork check.
    static void gameClips(std::vector<std::string>& clips);
};
