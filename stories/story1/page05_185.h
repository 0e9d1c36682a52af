// Story 1 page 5: bows and applause. The show is over; the child touches
// Fumbo, the rabbit and the pig, and each one touched bows and speaks. The
// audience applauds at the first bow. Once all three have bowed the curtains
// are held at the start of their closing for the 1000 ms of the reward
// timer; after the stars they close. The three keep speaking at every touch.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page05_185 : public Page {
  public:
    explicit page05_185(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage05"};

    // The closed curtains' hotspot comes in, in place of the open ones',
    // with the reward; the hat's hotspot goes.
    static constexpr std::array<HotspotRow, 4> kHotspots{{
        {.name = "ACTchapeauPage05", .key = soundFumboV04::chapeau},
        {.name = "ACTcordePage05", .key = soundFumboV04::corde},
        {.name = "ACTrideauxPage05", .key = soundFumboV04::rideauxImmobile},
        {.name = "ACTrideaux2Page05",
         .key = soundFumboV04::rideauxImmobile,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTrideauxPage05"},
    }};

    // Each has bowed at least once.
    bool cochonSalut = false;
    bool lapinSalut = false;
    bool fumboSalut = false;

    // The three performers: touched directly (they are not hotspots), never
    // hidden; a touch shows the bow and plays the voice, every time.
    struct Performer {
        const char* name;
        bool page05_185::*salut;
        sound::Key voice;
    };
    static constexpr std::array<Performer, 3> kPerformers{{
        {"fumboPage05", &page05_185::fumboSalut, soundFumboV04::fumboContent},
        {"lapinPage05", &page05_185::lapinSalut, soundFumboV04::lapinContent},
        {"cochonPage05", &page05_185::cochonSalut, soundFumboV04::cochonContent},
    }};
    static void gameClips(std::vector<std::string>& clips);
    // The other clips the page drives.
    static constexpr std::array<const char*, 3> kClips{"rideauGauchePage05", "rideauDroitePage05",
                                                       "bullePage05"};

    // From the frame of the third bow to the stars, in ms.
    static constexpr double kRewardDelayMs = 1000;
    // The performers' bow, and the curtains' first closing frame.
    static constexpr int kBowFrame = 2;
    static constexpr int kClosingFrame = 2;

    void setUp();

    // --- the bows ---
    void onTouchTapfumboPage05(rt::Event& e);
    void onTouchTaplapinPage05(rt::Event& e);
    void onTouchTapcochonPage05(rt::Event& e);

    // --- per-frame checks, the reward ---
    void rideauSeFerme(rt::Event& e);
    void applaudissement(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

  private:
    void bow(const Performer& performer);
    bool anyBow() const { return fumboSalut || lapinSalut || cochonSalut; }
    bool allBowed() const { return fumboSalut && lapinSalut && cochonSalut; }
};
