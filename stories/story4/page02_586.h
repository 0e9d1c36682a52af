// Story 4 page 2: clearing the clouds. Fourteen clouds hide the night sky
// and Fumbo and the fox are sad. Each touch on a cloud makes it vanish with
// the cloud sound. After the first cloud the text and the bubble move on;
// when the fourteenth is gone the friends cheer up, the last text shows,
// and one second later the stars, the arrow and the happy hotspots follow.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page02_586 : public Page {
  public:
    explicit page02_586(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage02"};

    // The happy hotspots come in, in place of the sad ones, at the reward.
    static constexpr std::array<HotspotRow, 4> kHotspots{{
        {.name = "ACTfumboPage02", .key = soundFumboV04::fumboTriste},
        {.name = "ACTrenardPage02", .key = soundFumboV04::renardTriste},
        {.name = "ACTfumbo02Page02",
         .key = soundFumboV04::fumboContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumboPage02"},
        {.name = "ACTrenard02Page02",
         .key = soundFumboV04::renardContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTrenardPage02"},
    }};

    // The clouds, in any order; each counts once, since a hidden cloud takes
    // no further touches.
    static constexpr std::array<const char*, 14> kClouds{
        "nuage01", "nuage02", "nuage03", "nuage04", "nuage05", "nuage06", "nuage07",
        "nuage08", "nuage09", "nuage10", "nuage11", "nuage12", "nuage13", "nuage14"};
    static void gameClips(std::vector<std::string>& clips) {
        clips.insert(clips.end(), kClouds.begin(), kClouds.end());
    }
    static constexpr std::array<const char*, 4> kClips{"fumboPage02", "renardPage02", "bullePage02",
                                                       "fondHistoire013"};

    // i counts one more than the clouds touched: 2 after the first, 15 after the last.
    static constexpr int kFirstCloudGone = 2;
    static constexpr int kSkyClear = kClouds.size() + 1;
    // From the clear sky to the stars, in ms.
    static constexpr double kRewardDelayMs = 1000;

    // One more than the number of clouds touched.
    int i = 1;

    void setUp();

    // --- the clouds ---
    // Every cloud's touch-begin: the cloud is the clip the listener is on.
    void touchnuage(rt::Event& e);
    // Moves the text and the bubble on once the first cloud is gone.
    void enterNuageTouch(rt::Event& e);

    // --- the reward ---
    void enterFrameArrowPage02(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);
};
