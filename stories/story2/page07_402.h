// Story 2 page 7, the last: the dirty pig in the bucket. The muddy pig
// stands by a bucket of water; carried, it wriggles. The moment it touches
// the bucket it is in, clean, with a splash; Fumbo is happy, the text moves
// on, and 800 ms later the stars come with the end-of-chapter sound. The
// next button then leads back to the menu.
#pragma once

#include <array>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page07_402 : public Page {
  public:
    explicit page07_402(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage07"};

    static constexpr std::array<HotspotRow, 5> kHotspots{{
        {.name = "ACTfumboPage07", .key = soundFumboV04::fumboMecontent},
        {.name = "ACTfumbo02Page07",
         .key = soundFumboV04::fumboContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumboPage07"},
        {.name = "ACTportePage07", .key = soundFumboV04::porteOuvre},
        {.name = "ACTseauPage07", .key = soundFumboV04::seau},
        {.name = "ACTcochonPage07",
         .key = soundFumboV04::cochonTriste,
         .variation = hotspot::kHiddenAtSetUp},
    }};
    static constexpr std::array<const char*, 8> kClips{
        "cochonSalePage07", "cochonProprePage07", "zoneSautPage07", "seau",
        "portePage07",      "fumboPage07",        "bullePage07",    "fondHistoire013"};

    // From the pig reaching the bucket to the stars, in ms.
    static constexpr double kRewardDelayMs = 800;
    // The pig in the hand is raised to this child index of the page: the
    // artwork keeps it there, above the door, the bucket, Fumbo and the
    // hotspots in use while it is dirty, so it is never lost under them.
    static constexpr int kRaisedIndex = 20;
    static constexpr double kLiftScale = 1.05;
    // The dirty pig's frames: set down, and its carried animation.
    static constexpr int kSetDown = 1;
    static constexpr int kCarried = 2;
    static constexpr int kSolvedFrame = 2;

    // The pig is in the bucket: solves the page.
    bool cochonPropre = false;

    void setUp();

    void dragcochonSalePage07(rt::Event& e);
    void dropcochonSalePage07(rt::Event& e);
    void enterFrameCollisioncochonSalePage07(rt::Event& e);
    void enterFrameArrowPage07(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);
};
