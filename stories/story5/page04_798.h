// Story 5 page 4: boarding the rocket. Fumbo, the rabbit and the squirrel
// stand beside the finished rocket; the child carries each of them into
// it. A friend let go over the rocket climbs aboard and looks out of a
// porthole, with the porthole sound. When all three are aboard the ladder
// goes and the lights come on, a second bubble and the last text show, and
// 800 ms later the stars and the arrow follow.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page04_798 : public Page {
  public:
    explicit page04_798(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage04"};

    // The porthole hotspot goes when everyone is aboard; its key also
    // sounds at every boarding.
    static constexpr std::array<HotspotRow, 3> kHotspots{{
        {.name = "ACThublotPage04", .key = soundFumboV04::hublot},
        {.name = "ACTfuseePage04", .key = soundFumboV04::puzzlePrend},
        {.name = "ACTfuseeDedansPage04", .key = soundFumboV04::fusee},
    }};

    // A friend to carry aboard: on the ground, in the rocket, and the flag
    // that says it is aboard.
    struct Friend {
        const char* name;
        const char* aboard;
        bool page04_798::*dansFusee;
        // The rabbit: every pick-up hides the first bubble and moves the
        // text to its second frame.
        bool secondText;
        // The squirrel alone writes "drop" when let go.
        bool tracesDrop;
    };
    static const std::array<Friend, 3> kFriends;
    // The friends on the ground and in the rocket.
    static void gameClips(std::vector<std::string>& clips);
    // The other clips the page drives or tests.
    static constexpr std::array<const char*, 6> kClips{"zoneFuseePage04", "fuseePage04",
                                                       "bullePage04",     "bulle02Page04",
                                                       "ACTfumboPage04",  "fondHistoire013"};

    // A friend in the hand is raised to this child index of the page. The
    // artwork keeps the friends on indices 12 to 14 and nothing that takes
    // input above 14, so a friend let go anywhere can always be picked up
    // again and never hides under a hotspot.
    static constexpr int kRaisedIndex = 17;
    // The carried pose of a friend.
    static constexpr int kCarriedFrame = 2;
    // Delay from the third boarding to the stars, in ms.
    static constexpr double kRewardDelayMs = 800;

    bool fumboDansFusee = false;
    bool lapinDansFusee = false;
    bool ecureuilDansFusee = false;

    void setUp();

    // --- the boarding ---
    void dragfumboPage04(rt::Event& e);
    void dropfumboPage04(rt::Event& e);
    void draglapinPage04(rt::Event& e);
    void droplapinPage04(rt::Event& e);
    void dragecureuilPage04(rt::Event& e);
    void dropecureuilPage04(rt::Event& e);
    void enterFrameArrowPage04(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

  private:
    using Handler = void (page04_798::*)(rt::Event&);
    // Each friend's pair of handlers, in the order of kFriends.
    static const std::array<std::array<Handler, 2>, 3> kHandlers;

    void pickUpFriend(const Friend& f, rt::Event& e);
    void letGoFriend(const Friend& f, Handler drag, rt::Event& e);
};
