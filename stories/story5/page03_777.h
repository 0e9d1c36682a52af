// Story 5 page 3: dressing up for the journey. Fumbo stands in a dressing
// board in three bands: head, arms and feet. Every touch on a band puts
// that piece into its next outfit, with the sound of clothes. Once head,
// arms and feet all wear their seventh outfit, the space suit, the board
// gives way to the whole Fumbo the astronaut, his bubble and the second
// text, and 800 ms later the stars and the arrow follow.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page03_777 : public Page {
  public:
    explicit page03_777(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage03"};

    // The laughing astronaut's hotspot comes with the whole Fumbo.
    static constexpr std::array<HotspotRow, 2> kHotspots{{
        {.name = "ACTfuseePage03", .key = soundFumboV04::fusee},
        {.name = "ACTfumboPage03",
         .key = soundFumboV04::fumboRire,
         .variation = hotspot::kHiddenAtSetUp},
    }};

    // One piece of the figure: its touch zone, the piece it dresses and the
    // sound of that touch. In the order the dressing check tests them.
    struct Piece {
        const char* zone;
        const char* piece;
        sound::Key key;
    };
    static constexpr std::array<Piece, 3> kPieces{{
        {"zoneTetePage03", "tete", soundFumboV04::habit01},
        {"zoneBrasPage03", "bras", soundFumboV04::habit02},
        {"zonePiedPage03", "jambes", soundFumboV04::habit01},
    }};
    // The zones and the pieces.
    static void gameClips(std::vector<std::string>& clips);
    // The other clips the page drives.
    static constexpr std::array<const char*, 4> kClips{"cadrePage03", "fumboPage03", "bullePage03",
                                                       "fondHistoire013"};

    // Each piece's last outfit, the space suit: reached after six touches
    // from frame 1, and never passed (stepping on stops at the last frame).
    static constexpr int kDressedFrame = 7;
    // Delay from the dressing to the stars, in ms.
    static constexpr double kRewardDelayMs = 800;

    void setUp();

    // --- the dressing ---
    void onTouchTapzoneTetePage03(rt::Event& e);
    void onTouchTapzoneBrasPage03(rt::Event& e);
    void onTouchTapzonePiedPage03(rt::Event& e);
    void enterFrameArrowPage03(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

  private:
    // The sound of the piece's zone, then the piece's next outfit; the
    // sound comes even when the piece already wears its last one.
    void dress(const Piece& piece);
    bool dressed() const;
};
