// Story 3 page 1: hide and seek. Fumbo, the rabbit and the squirrel hide in
// the playground: Fumbo behind a bush, the rabbit behind a playhouse, the
// squirrel in a crawl tunnel. Touching a hiding place finds its friend: the
// cover goes, the friend comes out and says hello, and the text follows who
// has been found. The order is free. When all three are out, the reward
// follows 500 ms later.
#pragma once

#include <array>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page01_424 : public Page {
  public:
    explicit page01_424(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage01"};

    // The finding areas over the hiding places are touched once and then
    // gone for good; each find brings in the friend's laughing hotspot.
    static constexpr std::array<HotspotRow, 7> kHotspots{{
        {.name = "ACTfumboPage01", .key = soundFumboV04::fumboNormal, .variation = hotspot::kOnce},
        {.name = "ACTlapinPage01", .key = soundFumboV04::lapinNormal, .variation = hotspot::kOnce},
        {.name = "ACTecureuilPage01",
         .key = soundFumboV04::ecureuilNormal,
         .variation = hotspot::kOnce},
        {.name = "ACTfumbo02Page01",
         .key = soundFumboV04::fumboRire,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumboPage01"},
        {.name = "ACTlapin02Page01",
         .key = soundFumboV04::lapinRire,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTlapinPage01"},
        {.name = "ACTecureuil02Page01",
         .key = soundFumboV04::ecureuilRire,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTecureuilPage01"},
        {.name = "ACTjeuxPage01", .key = soundFumboV04::jeux},
    }};

    // Fumbo found, the rabbit found, the squirrel found.
    bool fumboTrouver = false;
    bool lapinTrouver = false;
    bool ecureuilTrouver = false;

    // One hiding place: its finding area (the hotspot row that finds it),
    // the friend who comes out, the cover that goes, the friend's speech
    // bubble (Fumbo's only) and the flag the find sets.
    struct Hiding {
        const char* area;
        const char* character;
        const char* cover;
        const char* bubble;
        bool page01_424::*found;
    };
    static constexpr std::array<Hiding, 3> kHidings{{
        {"ACTfumboPage01", "fumboPage01", "fumboCacher", "bullePage01", &page01_424::fumboTrouver},
        {"ACTlapinPage01", "lapinPage01", "lapinCacher", nullptr, &page01_424::lapinTrouver},
        {"ACTecureuilPage01", "ecureuilPage01", "ecureuilCacher", nullptr,
         &page01_424::ecureuilTrouver},
    }};

    static constexpr std::array<const char*, 9> kClips{
        "fumboCacher",    "lapinCacher", "ecureuilCacher", "fumboPage01",    "lapinPage01",
        "ecureuilPage01", "bullePage01", "decorPage01",    "fondHistoire013"};

    // From the last find to the stars, in ms.
    static constexpr double kRewardDelayMs = 500;
    // Text frames: Fumbo found (and so it stays), or a friend found first.
    static constexpr int kTextFumboFound = 2;
    static constexpr int kTextFriendFirst = 3;

    void setUp();

    void enterFrameArrowPage01(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

  protected:
    // A finding area touched (onTouchTapACTfumboPage01 and its two
    // brothers): after the kit has hidden it for good and played the
    // friend's hello, the friend comes out.
    void hotspotTouched(const HotspotRow& row) override;

  private:
    void find(const Hiding& hiding);
};
