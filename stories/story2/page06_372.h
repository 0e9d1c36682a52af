// Story 2 page 6: vacuuming the floor. The floor is dirty; the child drags
// Fumbo and his vacuum cleaner over it with a finger, and wherever he passes
// the clean floor shows through, painted in as a trail of wide circles. At
// the first move the text and the bubble move on. Thirteen checkpoints lie
// over the floor; Fumbo wipes one when he touches it, but the four in the
// middle of the floor (05 to 08) count only once the one by the door (09)
// has been wiped. All thirteen wiped, 1000 ms later the stars come, the dirt
// marks vanish, a pleased Fumbo takes the working one's place and the text
// and the bubble move on again.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page06_372 : public Page {
  public:
    explicit page06_372(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage06"};

    static constexpr std::array<HotspotRow, 2> kHotspots{{
        {.name = "ACTfumboPage06",
         .key = soundFumboV04::fumboRire,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTportePage06", .key = soundFumboV04::porteFerme},
    }};

    // A checkpoint over the floor. The later ones get their checks only when
    // the checkpoint that opens them is wiped.
    struct Checkpoint {
        const char* name;
        bool later;       // checked only once the opening one is wiped
        bool opensLater;  // its wiping adds the checks of the later ones
    };
    // In the order their checks are added (set-up's first, then the later
    // ones in the order the opening one adds them), which is also the order
    // in which they run within a frame.
    static constexpr std::array<Checkpoint, 13> kCheckpoints{{
        {"page06Collision02", false, false},
        {"page06Collision03", false, false},
        {"page06Collision04", false, false},
        {"page06Collision09", false, true},
        {"page06Collision01", false, false},
        {"page06Collision10", false, false},
        {"page06Collision11", false, false},
        {"page06Collision12", false, false},
        {"page06Collision13", false, false},
        {"page06Collision05", true, false},
        {"page06Collision06", true, false},
        {"page06Collision07", true, false},
        {"page06Collision08", true, false},
    }};
    static void gameClips(std::vector<std::string>& clips);
    // The other clips the page drives.
    static constexpr std::array<const char*, 7> kClips{
        "fumboPage06", "fumboContent", "solPropre",      "traceSolPage06",
        "bullePage06", "porte",        "fondHistoire013"};

    // Radius of each painted circle and the distance between two circles
    // along the pointer's path, in page units: a trail as wide as Fumbo
    // and his vacuum cleaner.
    static constexpr double kCircleRadius = 120;
    static constexpr double kCircleStep = 15;
    // From the thirteenth checkpoint to the stars, in ms.
    static constexpr double kRewardDelayMs = 1000;
    // Fumbo in the hand is raised to this child index of the page: above
    // the floor, the door, the bubble and the text band. Nothing above him
    // takes input, so he is never lost under a clip.
    static constexpr int kRaisedIndex = 10;

    // 1 while Fumbo is pressed, else 0.
    int mouseclickPage01 = 0;
    double circleRadiusPage01 = kCircleRadius;
    double circleStepPage01 = kCircleStep;
    // The point up to which the trail has been painted, in page coordinates.
    double lastMouseXPage01 = 0, lastMouseYPage01 = 0;
    // The reveal mask of the clean floor, in front of every other child.
    std::shared_ptr<rt::Shape> fumboMaskClip;
    // Checkpoints wiped.
    int i = 0;

    void setUp();

    // --- Fumbo and his vacuum cleaner ---
    void onDownfumboMaskPage06(rt::Event& e);
    void onMovefumboMaskPage06(rt::Event& e);
    void onUpfumboMaskPage06(rt::Event& e);
    // The per-frame check of the checkpoint in row C of kCheckpoints.
    template <std::size_t C>
    void enterFramepage06Collision(rt::Event& e);
    void enterFrameArrowPage06(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

  private:
    bool solved() const { return i >= static_cast<int>(kCheckpoints.size()); }
    // Adds the checks of the rows whose `later` is as given, in table order.
    template <std::size_t... C>
    void addCheckpointChecks(bool later, std::index_sequence<C...>);
    rt::Point pointerOnPage(const rt::Event& e) const;
};
