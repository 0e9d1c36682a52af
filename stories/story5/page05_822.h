// Story 5 page 5: the countdown and the lift-off. Fumbo and his friends
// sit in the rocket; the numbers 5 to 0 stand beside it. The child counts
// down by touching them in turn: each number vanishes with a count sound
// and the smoke cloud grows; at 2 the engine starts, at 1 the text moves
// on, and at 0 the rocket lifts off and the chapter's end is celebrated at
// once. A number touched out of turn does nothing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page05_822 : public Page {
  public:
    explicit page05_822(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage05"};

    // The two rocket hotspots share their key, each hearing its own sound;
    // the second takes over, up in the sky, at the lift-off.
    static constexpr std::array<HotspotRow, 2> kHotspots{{
        {.name = "ACTfuseePage05", .key = soundFumboV04::fusee},
        {.name = "ACTfusee2Page05",
         .key = soundFumboV04::fusee,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfuseePage05"},
    }};

    // One step of the countdown: its number, what its trace writes, and
    // the rocket's frame and the text's frame it brings (0: unchanged).
    // Row n is number 5 - n; the last row is the lift-off.
    struct Count {
        const char* numero;
        const char* traceText;
        int fuseeFrame;
        int texteFrame;
    };
    static constexpr std::array<Count, 6> kCountdown{{
        {"numero5", "5", 0, 0},
        {"numero4", "4", 0, 0},
        {"numero3", "3", 0, 0},
        {"numero2", "2", 2, 0},
        {"numero1", "1", 3, 2},
        {"numero0", "0", 4, 3},
    }};
    // The numbers.
    static void gameClips(std::vector<std::string>& clips);
    // The other clips the page drives.
    static constexpr std::array<const char*, 4> kClips{"nuage", "fuseePage05", "bullePage05",
                                                       "ACTfumboPage05"};

    void setUp();

    // --- the countdown ---
    void onTouchTapnumero5(rt::Event& e);
    void onTouchTapnumero4(rt::Event& e);
    void onTouchTapnumero3(rt::Event& e);
    void onTouchTapnumero2(rt::Event& e);
    void onTouchTapnumero1(rt::Event& e);
    void onTouchTapnumero0(rt::Event& e);

  private:
    using Handler = void (page05_822::*)(rt::Event&);
    // The handler of each row of kCountdown.
    static const std::array<Handler, 6> kHandlers;

    // Steps 5 to 1: the cloud steps on, the number goes, the next one
    // gets its handler, the trace and the count sound (rocket and text as
    // the row says; the engine starts at 2).
    void count(std::size_t step);
    // Gives the number of a row its handler: its turn has come.
    void giveTurn(std::size_t step);
};
