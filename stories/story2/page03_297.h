// Story 2 page 3: cloth and cleaning product. A cloth and a spray bottle lie
// by the cupboard; the child hands both to Fumbo. An item is taken the
// moment it touches Fumbo, finger down or not: it leaves the floor and shows
// in his hand. Both in his hands, in either order, solve the page: Fumbo
// changes pose, the text moves on, and 1000 ms later the stars and the
// arrow follow.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page03_297 : public Page {
  public:
    explicit page03_297(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage03"};

    // The cloth is in Fumbo's hand; the product is.
    bool chiffonMain = false;
    bool produitMain = false;

    // One item to hand over: the loose item, its copy in Fumbo's hand and
    // the flag its handing over sets.
    struct Item {
        const char* name;
        const char* inHand;
        bool page03_297::*inHandFlag;
    };
    // In the order set-up registers them, which is also the order in which
    // their per-frame checks run within a frame.
    static constexpr std::array<Item, 2> kItems{{
        {"chiffon01", "chiffon02", &page03_297::chiffonMain},
        {"produit01", "produit02", &page03_297::produitMain},
    }};

    static constexpr std::array<HotspotRow, 5> kHotspots{{
        {.name = "ACTcartonPage03", .key = soundFumboV04::carton},
        {.name = "ACTfumboPage03", .key = soundFumboV04::fumboNormal},
        {.name = "ACTfumbo2Page03",
         .key = soundFumboV04::fumboEtonne,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumboPage03"},
        {.name = "ACTplacardPage03", .key = soundFumboV04::placard},
        {.name = "ACTportePage03", .key = soundFumboV04::portePlacard},
    }};
    // The items and their copies in Fumbo's hands.
    static void gameClips(std::vector<std::string>& clips);
    static constexpr std::array<const char*, 5> kClips{"zoneFumboPage03", "fumboPage03", "placard",
                                                       "bullePage03", "fondHistoire013"};

    // From the second item reaching Fumbo to the stars, in ms.
    static constexpr double kRewardDelayMs = 1000;
    // An item in the hand is raised to this child index of the page, in
    // front of the cupboard, Fumbo and every hotspot of the artwork.
    static constexpr int kRaisedIndex = 25;
    static constexpr double kLiftScale = 1.5;
    static constexpr int kSolvedFrame = 2;

    void setUp();

    // dragchiffon01 and dragproduit01, and their drop handlers: the item is
    // the clip the listener is on.
    void drag(rt::Event& e);
    void drop(rt::Event& e);
    // enterFrameCollisionchiffon01 and enterFrameCollisionproduit01: the
    // check of the item in row T of kItems, one instantiation per item, so
    // that each can remove itself alone.
    template <std::size_t T>
    void enterFrameCollision(rt::Event& e);
    void enterFrameArrowPage03(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

  private:
    template <std::size_t... T>
    void attachItems(std::index_sequence<T...>);
    void attachItem(const Item& item, void (page03_297::*check)(rt::Event&));
};
