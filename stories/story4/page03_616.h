// Story 4 page 3: joining the stars. The child draws the saucepan of stars
// by touching its eleven stars one after another (the star-figure game of
// star_figure_page.h). The saucepan's handle starts at etoile09, so that
// star is lit twice: first as the starting star (no stroke yet; the text
// moves on and the bubble goes), then again when the pan's rim comes back
// to it. Once the last stroke is drawn, Fumbo and the fox look up, the last
// text shows and the reward follows as soon as its 1 ms timer fires.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "sound/soundFumboV04.h"
#include "stories/story4/star_figure_page.h"

class page03_616 : public StarFigurePage {
  public:
    explicit page03_616(rt::Player& player) : StarFigurePage(player, kFigure, kHotspots) {}

    static constexpr std::array<const char*, 1> kTextSets{"textePage03"};

    // The second hotspots come in, in place of the first, when the figure
    // is complete.
    static constexpr std::array<HotspotRow, 4> kHotspots{{
        {.name = "ACTfumboPage03", .key = soundFumboV04::fumboEtonne},
        {.name = "ACTrenardPage03", .key = soundFumboV04::renardEtonne},
        {.name = "ACTfumbo02Page03",
         .key = soundFumboV04::fumboContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumboPage03"},
        {.name = "ACTrenard02Page03",
         .key = soundFumboV04::renardContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTrenardPage03"},
    }};

    // The path: the notes run etoile01 to etoile04 three times over.
    static constexpr StarFigure kFigure{
        .textSet = kTextSets[0],
        .sky = "etoileBrillante01",
        .outline = "traitPage03",
        .stars = {"etoile01", "etoile02", "etoile03", "etoile04", "etoile05", "etoile06",
                  "etoile07", "etoile08", "etoile09", "etoile10", "etoile11"},
        .path = {{
            {"etoile09", soundFumboV04::etoile01, false, "etoile01"},
            {"etoile01", soundFumboV04::etoile02, true, "etoile02"},
            {"etoile02", soundFumboV04::etoile03, true, "etoile03"},
            {"etoile03", soundFumboV04::etoile04, true, "etoile04", "etoile3"},
            {"etoile04", soundFumboV04::etoile01, true, "etoile05", "etoile4"},
            {"etoile05", soundFumboV04::etoile02, true, "etoile06"},
            {"etoile06", soundFumboV04::etoile03, true, "etoile07"},
            {"etoile07", soundFumboV04::etoile04, true, "etoile08"},
            {"etoile08", soundFumboV04::etoile01, true, "etoile09"},
            {"etoile09", soundFumboV04::etoile02, true, "etoile10"},
            {"etoile10", soundFumboV04::etoile03, true, "etoile11"},
            {"etoile11", soundFumboV04::etoile04, true, nullptr},
        }},
        .textAtFirstTouch = 2,
        .bubbleUntilFirstTouch = true,
        .textAtCompletion = 3,
    };

    static constexpr std::array<const char*, 1> kClips{"fondHistoire013"};
    // The sky, the outline, the bubble, the characters and the eleven stars.
    static void gameClips(std::vector<std::string>& clips) { figureClips(kFigure, clips); }
};
