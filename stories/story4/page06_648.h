// Story 4 page 4: closing the star figure. The star-figure game of page 3
// (star_figure_page.h) on a heart of eleven stars whose path starts and ends
// on etoile11, its tip, so the figure closes on itself. The first touch
// changes neither text nor bubble; the bubble, hidden from set-up, shows
// with the second text when the heart is complete, and the reward follows
// as soon as its 1 ms timer fires.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "sound/soundFumboV04.h"
#include "stories/story4/star_figure_page.h"

class page06_648 : public StarFigurePage {
  public:
    explicit page06_648(rt::Player& player) : StarFigurePage(player, kFigure, kHotspots) {}

    static constexpr std::array<const char*, 1> kTextSets{"textePage06"};

    // The second hotspots come in, in place of the first, when the figure
    // is complete.
    static constexpr std::array<HotspotRow, 4> kHotspots{{
        {.name = "ACTfumboPage06", .key = soundFumboV04::fumboEtonne},
        {.name = "ACTrenardPage06", .key = soundFumboV04::renardEtonne},
        {.name = "ACTfumbo02Page06",
         .key = soundFumboV04::fumboContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumboPage06"},
        {.name = "ACTrenard02Page06",
         .key = soundFumboV04::renardContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTrenardPage06"},
    }};

    // The path: the notes rise and fall, etoile01 up to etoile04, down to
    // etoile01, up to etoile04 and down to etoile02.
    static constexpr StarFigure kFigure{
        .textSet = kTextSets[0],
        .sky = "etoileBrillante04",
        .outline = "traitPage06",
        .stars = {"etoile11", "etoile01", "etoile02", "etoile03", "etoile04", "etoile05",
                  "etoile06", "etoile07", "etoile08", "etoile09", "etoile10"},
        .path = {{
            {"etoile11", soundFumboV04::etoile01, false, "etoile01"},
            {"etoile01", soundFumboV04::etoile02, true, "etoile02"},
            {"etoile02", soundFumboV04::etoile03, true, "etoile03"},
            {"etoile03", soundFumboV04::etoile04, true, "etoile04", "etoile3"},
            {"etoile04", soundFumboV04::etoile03, true, "etoile05", "etoile4"},
            {"etoile05", soundFumboV04::etoile02, true, "etoile06"},
            {"etoile06", soundFumboV04::etoile01, true, "etoile07"},
            {"etoile07", soundFumboV04::etoile02, true, "etoile08"},
            {"etoile08", soundFumboV04::etoile03, true, "etoile09"},
            {"etoile09", soundFumboV04::etoile04, true, "etoile10"},
            {"etoile10", soundFumboV04::etoile03, true, "etoile11"},
            {"etoile11", soundFumboV04::etoile02, true, nullptr},
        }},
        .textAtFirstTouch = 0,
        .bubbleUntilFirstTouch = false,
        .textAtCompletion = 2,
    };

    // The sky, the outline, the bubble, the characters and the eleven stars.
    static void gameClips(std::vector<std::string>& clips) { figureClips(kFigure, clips); }
};
