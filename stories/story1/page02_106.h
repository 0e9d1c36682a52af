// Story 1 page 2: objects out of the hat. The magic hat holds a snake, a
// bottle, a sword and a cuddly rabbit, one after the other. The child pulls
// each one up its track; reaching the zone above the hat it flies out with
// a star, and 800 ms later it lies on the ground (a hotspot from then on)
// while the next one sits in the hat. The fourth one out solves the page.
//
// The stage the page is in is not stored: it is which stage's per-frame
// check, drag handlers and stage-end handler are attached.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page02_106 : public Page {
  public:
    explicit page02_106(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage02"};

    // The four stages, in their fixed order: the object in the hat, the
    // trace of its flight, the hotspot of the object on the ground shown
    // when the stage ends.
    struct Stage {
        const char* object;
        const char* traceText;
        const char* hotspot;
    };
    static constexpr std::array<Stage, 4> kStages{{
        {"serpent01", "hit serpent", "ACTserpentPage02"},
        {"bouteille01", "hit bouteille", "ACTbouteillePage02"},
        {"epee01", "hit epee", "ACTepeePage02"},
        {"lapin01Page02", "hit doudou", "ACTlapinPage02"},
    }};
    static void gameClips(std::vector<std::string>& clips);

    // The objects on the ground are hotspots from the end of their stage;
    // the happy Fumbo's hotspot comes in, in place of the surprised one's,
    // when the page is solved.
    static constexpr std::array<HotspotRow, 8> kHotspots{{
        {.name = "ACTserpentPage02",
         .animates = "objetTerre.serpent02",
         .key = soundFumboV04::serpent,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTbouteillePage02",
         .animates = "objetTerre.bouteille02",
         .key = soundFumboV04::bouteille,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTepeePage02",
         .animates = "objetTerre.epee02",
         .key = soundFumboV04::epee,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTlapinPage02",
         .animates = "objetTerre.lapin02",
         .key = soundFumboV04::lapinContent,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTcordePage02", .animates = "corde", .key = soundFumboV04::corde},
        {.name = "ACTfumbo01Page02",
         .key = soundFumboV04::fumboEtonne,
         .variation = hotspot::kTraceOnTouch,
         .traceText = "touch fumbo01"},
        {.name = "ACTfumbo02Page02",
         .key = soundFumboV04::fumboContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp | hotspot::kTraceOnTouch,
         .traceText = "touch fumbo02",
         .twinOf = "ACTfumbo01Page02"},
        {.name = "ACTrideaux", .key = soundFumboV04::rideauxImmobile},
    }};
    // The other clips the page drives or tests.
    static constexpr std::array<const char*, 5> kClips{"objetChapeau", "objetTerre", "objetAir",
                                                       "zonePage02", "fumboPage02"};

    // From an object's flight to the end of its stage.
    static constexpr double kFlightMs = 800;
    // The objects' track in the hat's coordinates: x -50, y from -500 to -50.
    static constexpr rt::Rect kTrack{-50, -500, 1, 450};
    // The colour of the track's rectangle drawn at set-up.
    static constexpr unsigned kTrackColour = 0x864B5F;

    // Started once per stage; each start fires it once more.
    std::shared_ptr<rt::Timer> timerObjet;
    // The objects' track.
    rt::Rect zone;

    void setUp();

    // --- the stage in row S of kStages; one instantiation per stage, so
    // that each attaches and detaches alone ---
    template <std::size_t S>
    void drag(rt::Event& e);
    template <std::size_t S>
    void drop(rt::Event& e);
    template <std::size_t S>
    void enterFrameCollision(rt::Event& e);
    template <std::size_t S>
    void timerObjetStageEnd(rt::Event& e);

  private:
    // Attaches the stage's drag handlers to the hat and registers its check.
    template <std::size_t S>
    void openStage();
    // The stage's object in the hat, found below the hat's current frame.
    std::shared_ptr<rt::DisplayObject> inHat(const char* object) const;
    void stepForward();
    // The last stage's end: the page solved, its reward at once.
    void solved();
};
