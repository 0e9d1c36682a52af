// Story 5 page 2: painting the rocket. The child taps one of four paint
// pots to pick its colour (the chosen pot grows), then taps the parts of
// the rocket to paint them, as often as wished. Once all six paintable
// parts hold their right colours at once, Fumbo is pleased, the second
// text shows and the reward follows half a second later.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page02_748 : public Page {
  public:
    explicit page02_748(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage02"};

    static constexpr std::array<HotspotRow, 2> kHotspots{{
        {.name = "ACTfumboPage02", .key = soundFumboV04::fumboContent},
        {.name = "ACTplan", .key = soundFumboV04::plan},
    }};

    // The pots, in the order of their colours.
    static constexpr std::array<const char*, 4> kPots{"potPage02Couleur01", "potPage02Couleur02",
                                                      "potPage02Couleur03", "potPage02Couleur04"};
    // Each pot's colour, packed 0xRRGGBB, and its trace when picked.
    static constexpr std::array<std::uint32_t, 4> kColors{0xDCA1B7, 0x16B4C0, 0xEC4E04, 0x86CD11};
    static constexpr std::array<const char*, 4> kPickTraces{"pick rose", "pick bleu", "pick rouge",
                                                            "pick vert"};
    // Delay from the right painting to the stars, in ms.
    static constexpr double kRewardDelayMs = 500;
    // The chosen pot is drawn this much bigger.
    static constexpr double kChosenScale = 1.3;

    // The right painting: each paintable part and the colour it must hold,
    // tested in this order.
    struct Required {
        const char* zone;
        std::uint32_t color;
    };
    static constexpr std::array<Required, 6> kRequired{{{"zone01Page02", 0xEC4E04},
                                                        {"zone02Page02", 0x86CD11},
                                                        {"zone03Page02", 0x86CD11},
                                                        {"zone04Page02", 0x16B4C0},
                                                        {"zone05Page02", 0x16B4C0},
                                                        {"zone10Page02", 0xDCA1B7}}};

    // The pots and the paintable parts.
    static void gameClips(std::vector<std::string>& clips);
    // The zones that are never painted, and the other clips the page drives.
    static constexpr std::array<const char*, 8> kClips{
        "zone06Page02", "zone07Page02", "zone08Page02", "zone09Page02",
        "zone11Page02", "fumboPage02",  "bullePage02",  "fondHistoire013"};

    // The paintable parts by instance name, filled at set-up.
    std::vector<std::string> aMyPartsPage02;
    // The pots' colours.
    rt::ColorTransform myColorTransform01;
    rt::ColorTransform myColorTransform02;
    rt::ColorTransform myColorTransform03;
    rt::ColorTransform myColorTransform04;

    void setUp();

    // --- pots and painting ---
    void onTouchpotPage02Couleur01(rt::Event& e);
    void onTouchpotPage02Couleur02(rt::Event& e);
    void onTouchpotPage02Couleur03(rt::Event& e);
    void onTouchpotPage02Couleur04(rt::Event& e);
    void onTouchshapePage02Couleur01(rt::Event& e);
    void onTouchshapePage02Couleur02(rt::Event& e);
    void onTouchshapePage02Couleur03(rt::Event& e);
    void onTouchshapePage02Couleur04(rt::Event& e);
    void enterFrameArrowPage02(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

  private:
    using Handler = void (page02_748::*)(rt::Event&);
    static constexpr std::array<Handler, 4> kPaintHandlers{
        &page02_748::onTouchshapePage02Couleur01, &page02_748::onTouchshapePage02Couleur02,
        &page02_748::onTouchshapePage02Couleur03, &page02_748::onTouchshapePage02Couleur04};

    // Colour index (0 to 3) picked: every paintable part carries its paint
    // handler alone, the tin sound and the trace come, the pot grows.
    void pickColor(std::size_t index);
    // The part that carries the tap handler takes the colour transform.
    void paint(rt::Event& e, const rt::ColorTransform& color);
};
