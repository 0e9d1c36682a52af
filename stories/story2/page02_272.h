// Story 2 page 2: boxes into the cupboard. The three boxes of toys, red,
// blue and yellow, stand in front of the closed cupboard. A touch opens it;
// then the boxes go in one after the other, in that fixed order: each can
// be picked up only once the one before it is in (the red one once the
// cupboard is open), and goes in when it is let go over the cupboard. The
// yellow box, always the last in, solves the page: Fumbo cheers, his hand
// drops, the text moves on, and 1000 ms later the stars and the arrow.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page02_272 : public Page {
  public:
    explicit page02_272(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage02"};

    // The red box is in the cupboard; the blue one; the yellow one, which
    // solves the page.
    bool cartonRougePlacard = false;
    bool cartonBleuPlacard = false;
    bool cartonJaunePlacard = false;

    // One box: the loose box in front of the cupboard, its copy standing in
    // the cupboard and the flag its arrival sets.
    struct Box {
        const char* name;
        const char* inCupboard;
        bool page02_272::*in;
    };
    // In the fixed order they go in: each box's arrival makes the next one
    // available (the red one is made available by the cupboard opening).
    static constexpr std::array<Box, 3> kBoxes{{
        {"cartonRouge01", "cartonRouge02", &page02_272::cartonRougePlacard},
        {"cartonBleu01", "cartonBleu02", &page02_272::cartonBleuPlacard},
        {"cartonJaune01", "cartonJaune02", &page02_272::cartonJaunePlacard},
    }};

    // The cupboard's two hotspots come with its opening; the box hotspot and
    // the happy Fumbo's with the last box.
    static constexpr std::array<HotspotRow, 5> kHotspots{{
        {.name = "ACTcartonPage02",
         .key = soundFumboV04::carton,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTfumboPage02", .key = soundFumboV04::fumboMecontent},
        {.name = "ACTfumbo02Page02",
         .key = soundFumboV04::fumboContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumboPage02"},
        {.name = "ACTplacardPage02",
         .key = soundFumboV04::placard,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTporte2Page02",
         .key = soundFumboV04::portePlacard,
         .variation = hotspot::kHiddenAtSetUp},
    }};
    // The boxes and their copies in the cupboard.
    static void gameClips(std::vector<std::string>& clips);
    static constexpr std::array<const char*, 6> kClips{"placard",     "zoneCarton",
                                                       "fumboPage02", "mainFumboPage02",
                                                       "bullePage02", "fondHistoire013"};

    // From the last box's arrival to the stars, in ms.
    static constexpr double kRewardDelayMs = 1000;
    // A box in the hand is raised to this child index of the page: the
    // artwork keeps the three boxes on indices 23 to 25, above everything
    // else that takes a touch and below the stars, so a box is always in
    // front of the cupboard and its hotspots wherever it is let go.
    static constexpr int kRaisedIndex = 25;
    static constexpr double kLiftScale = 1.1;
    // Frames of the cupboard and of the text and Fumbo once solved.
    static constexpr int kCupboardOpen = 2;
    static constexpr int kSolvedFrame = 2;

    void setUp();

    // The first touch on the cupboard opens it.
    void touchplacard(rt::Event& e);
    // dragcartonRouge01, dragcartonBleu01, dragcartonJaune01 and their drop
    // handlers: the box is the clip the listener is on.
    void drag(rt::Event& e);
    void drop(rt::Event& e);
    void enterFrameArrowPage02(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

  private:
    // The row of kBoxes of a loose box clip, or kBoxes.size().
    std::size_t boxOf(const rt::DisplayObject& box) const;
    // The box can be picked up from now on.
    void makeAvailable(const Box& box);
    // The box goes in: hidden, its copy shown, its flag set, the next one
    // made available, the cupboard sound.
    void putAway(std::size_t k);
};
