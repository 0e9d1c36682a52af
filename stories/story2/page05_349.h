// Story 2 page 5: the pig walks in. The door is shut. A touch opens it and
// the pig walks in with muddy feet, leaving its tracks; the cloth and the
// spray fall to the floor and Fumbo is dismayed. 800 ms later the pig's
// running is heard, and from 2800 ms after the opening the pig can be caught
// and dragged back out. The moment it touches the doorway the door shuts
// behind it and Fumbo is happy again; the text moves on, and 600 ms later
// the stars and the arrow follow.
#pragma once

#include <array>
#include <memory>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page05_349 : public Page {
  public:
    explicit page05_349(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage05"};

    // The first Fumbo gives way to the dismayed one when the door opens, and
    // he to the happy one when the pig is out, with the door's hotspot.
    static constexpr std::array<HotspotRow, 4> kHotspots{{
        {.name = "ACTportePage05",
         .key = soundFumboV04::porteFerme,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTfumboPage05", .key = soundFumboV04::fumboEtonne},
        {.name = "ACTfumbo03Page05",
         .key = soundFumboV04::fumboTriste,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumboPage05"},
        {.name = "ACTfumbo02Page05",
         .key = soundFumboV04::fumboContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumbo03Page05"},
    }};
    static constexpr std::array<const char*, 9> kClips{
        "porte",      "fumboPage05", "cochonMarcheAnim", "traceSol",       "produitSol",
        "chiffonSol", "bullePage05", "zonePortePage05",  "fondHistoire013"};

    // Delays after the door opens, in ms: to the pig's running sound, and
    // until the pig has walked in and can be caught.
    static constexpr double kCochonSonMs = 800;
    static constexpr double kCochonAttrapeMs = 2800;
    // From the pig going out to the stars, in ms.
    static constexpr double kRewardDelayMs = 600;
    // The pig in the hand is raised to this child index of the page: the
    // artwork keeps it there, above the door, the tracks, Fumbo and his
    // hotspot while the pig can be caught, so it is never lost under them.
    static constexpr int kRaisedIndex = 17;
    // Frames: the door shut and open; Fumbo and the text as the door opens
    // and once the pig is out.
    static constexpr int kDoorShut = 1;
    static constexpr int kDoorOpen = 2;
    static constexpr int kDoorOpenFrame = 2;
    static constexpr int kPigOutFrame = 3;

    // The pig is out: solves the page.
    bool cochonDehors = false;
    // Started when the door opens.
    std::shared_ptr<rt::Timer> cochonSon;
    std::shared_ptr<rt::Timer> cochonAttrape;

    void setUp();

    void onTouchTapporte(rt::Event& e);
    void cochonSonComplete(rt::Event& e);
    void cochonAttrapeComplete(rt::Event& e);
    void dragcochonMarcheAnim(rt::Event& e);
    void dropcochonMarcheAnim(rt::Event& e);
    void enterFrameCollisioncochonMarcheAnim(rt::Event& e);
    void enterFrameArrowPage05(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);
};
