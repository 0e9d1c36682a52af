// Story 1 page 3: sawing the box. The child drags the rabbit into the
// magic box, which closes on it; then touching the box saws it. The sawing
// lasts 2000 ms from the first saw touch, after which the box lies in two
// halves, the rabbit is happy again, and the reward follows 800 ms later.
#pragma once

#include <array>
#include <memory>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page03_136 : public Page {
  public:
    explicit page03_136(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage03"};

    // The rabbit's sad voice comes in with the rabbit in the box, the happy
    // one in its place with the sawn box, as the sawn box's in place of the
    // whole box's and the surprised Fumbo's in place of the laughing one's.
    static constexpr std::array<HotspotRow, 10> kHotspots{{
        {.name = "ACTfumbo01Page03", .key = soundFumboV04::fumboRire},
        {.name = "ACTfumbo02Page03",
         .key = soundFumboV04::fumboEtonne,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumbo01Page03"},
        {.name = "ACTlapin01Page03",
         .key = soundFumboV04::lapinTriste,
         .variation = hotspot::kHiddenAtSetUp},
        {.name = "ACTlapin02Page03",
         .key = soundFumboV04::lapinContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTlapin01Page03"},
        {.name = "ACTsciePage03", .key = soundFumboV04::scie},
        {.name = "ACTboiteNormal", .key = soundFumboV04::boite},
        {.name = "ACTboiteCouperEnDeux",
         .key = soundFumboV04::boite,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTboiteNormal"},
        {.name = "ACTchapeauPage03", .key = soundFumboV04::chapeau},
        {.name = "ACTcordePage03", .key = soundFumboV04::corde},
        {.name = "ACTrideauPage03", .key = soundFumboV04::rideauxImmobile},
    }};
    // The other clips the page drives or tests; the saw area of the box is
    // the game's control, live only while the rabbit is in the box.
    static constexpr std::array<const char*, 7> kClips{
        "lapin01Page03",  "zonePage03",  "boitePage03", "plancheCopeau",
        "ACTboiteCouper", "fumboPage03", "bullePage03"};

    static constexpr double kRewardDelayMs = 800;
    static constexpr double kSawingMs = 2000;
    // The rabbit's place in the page's stacking while it is carried.
    static constexpr int kCarriedIndex = 31;
    static constexpr double kLiftScale = 1.2;

    // The box has been sawn in two.
    bool boiteScie = false;
    // How long the sawing lasts, counted from the first saw touch.
    std::shared_ptr<rt::Timer> timerScie;

    void setUp();

    // --- the rabbit into the box ---
    void draglapin01Page03(rt::Event& e);
    void droplapin01Page03(rt::Event& e);

    // --- sawing ---
    void onTouchBeginACTboiteCouper(rt::Event& e);
    void ecoutestopscier(rt::Event& e);
    void timerComplete(rt::Event& e);

    // --- success ---
    void enterFrameArrowPage03(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

  private:
    // The box with the rabbit inside, once the box shows it.
    std::shared_ptr<rt::MovieClip> boiteLapin() const;
};
