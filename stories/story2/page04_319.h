// Story 2 page 4: cleaning the door. The door is dirty. A touch on the
// bottle sprays it (and a second later the spray foams on the dirt); from
// then on the cloth can be taken with the finger and rubbed over the door.
// Wherever it passes the clean door shows through, painted in as a trail
// of circles. Nine checkpoints lie over the dirt; the cloth wipes one when
// it touches it. All nine wiped solve the page: the dirt goes, the door
// shines, Fumbo beams, the text moves on and 500 ms later the stars and the
// arrow follow.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page04_319 : public Page {
  public:
    explicit page04_319(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage04"};

    // The pleased Fumbo's hotspot comes in, in place of the surprised one's,
    // once the door is clean.
    static constexpr std::array<HotspotRow, 3> kHotspots{{
        {.name = "ACTfumboPage04", .key = soundFumboV04::fumboEtonne},
        {.name = "ACTfumbo2Page04",
         .key = soundFumboV04::fumboNormal,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumboPage04"},
        {.name = "ACTportePage04", .key = soundFumboV04::porteOuvre},
    }};

    // A checkpoint over the dirt, and the sound it makes when wiped (only
    // the one in the middle of the top row sounds).
    struct Checkpoint {
        const char* name;
        sound::Key wiped;
    };
    // In the order set-up registers their checks, which is also the order
    // in which they run within a frame.
    static constexpr std::array<Checkpoint, 9> kCheckpoints{{
        {"collision02", {}},
        {"collision03", soundFumboV04::vitre},
        {"collision04", {}},
        {"collision05", {}},
        {"collision06", {}},
        {"collision07", {}},
        {"collision08", {}},
        {"collision09", {}},
        {"collision01", {}},
    }};
    static void gameClips(std::vector<std::string>& clips);
    // The other clips the page drives.
    static constexpr std::array<const char*, 10> kClips{
        "ACTproduitPage04", "chiffon",     "porte",       "portePropre",    "saletes", "jet",
        "brillance",        "bullePage04", "fumboPage04", "fondHistoire013"};

    // Radius of each painted circle and the distance between two circles
    // along the pointer's path, in page units: a trail about as wide as the
    // middle of the cloth.
    static constexpr double kCircleRadius = 25;
    static constexpr double kCircleStep = 15;
    // From the first spray to the foam on the dirt, in ms.
    static constexpr double kGoutteDelayMs = 1000;
    // From the ninth checkpoint to the stars, in ms.
    static constexpr double kRewardDelayMs = 500;
    // The cloth in the hand is raised to this child index of the page:
    // above the door, the bottle, Fumbo and the text, below the stars.
    // Nothing above it takes input, so it is never lost under a clip.
    static constexpr int kRaisedIndex = 25;

    // 1 while the cloth is pressed, else 0.
    int mouseclickPage01 = 0;
    double circleRadiusPage01 = kCircleRadius;
    double circleStepPage01 = kCircleStep;
    // The point up to which the trail has been painted, in page coordinates.
    double lastMouseXPage01 = 0, lastMouseYPage01 = 0;
    // The reveal mask of the clean door, in front of every other child.
    std::shared_ptr<rt::Shape> fumboMaskClip;
    // Checkpoints wiped.
    int i = 0;
    // From the first spray to the foam.
    std::shared_ptr<rt::Timer> timerGoutte;

    void setUp();

    // --- the spray ---
    void onTouchTapACTproduitPage04(rt::Event& e);
    void timerGoutteComplete(rt::Event& e);

    // --- the cloth ---
    void onDownfumboMaskPage04(rt::Event& e);
    void onMovefumboMaskPage04(rt::Event& e);
    void onUpfumboMaskPage04(rt::Event& e);
    // The per-frame check of the checkpoint in row C of kCheckpoints.
    template <std::size_t C>
    void enterFrameCollision(rt::Event& e);
    void enterFrameArrowPage04(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

  private:
    bool solved() const { return i >= static_cast<int>(kCheckpoints.size()); }
    template <std::size_t... C>
    void addCheckpointChecks(std::index_sequence<C...>);
    rt::Point pointerOnPage(const rt::Event& e) const;
};
