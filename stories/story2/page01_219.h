// Story 2 page 1: sorting toys. Sixteen toys lie about Fumbo's room and
// three boxes stand ready, yellow, red and blue. A toy is taken the moment
// it touches the box of its own colour, finger down or not: it leaves the
// floor, its picture shows in the box and the box sounds. Nine sorted toys
// solve the page: Fumbo beams, the text moves on, and 800 ms later the
// stars and the arrow follow. The toys left can still be sorted.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page01_219 : public Page {
  public:
    explicit page01_219(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage01"};

    // One loose toy: its drop zone and the copy of it that lies in the box
    // once it is sorted (none for legoBleu, which only disappears).
    struct Toy {
        const char* name;
        const char* zone;
        const char* sorted;
    };
    // In the order set-up registers them, which is also the order in which
    // their per-frame checks run within a frame.
    static constexpr std::array<Toy, 16> kToys{{
        {"cubesJaune", "zoneCartonJaune", "cubesJaune2"},
        {"quilleJaune", "zoneCartonJaune", "quilleJaune2"},
        {"clefJaune", "zoneCartonJaune", "clefJaune2"},
        {"bouleJaune", "zoneCartonJaune", "bouleJaune2"},
        {"marteauJaune", "zoneCartonJaune", "marteauJaune2"},
        {"quille2Jaune", "zoneCartonJaune", "quille2Jaune3"},
        {"chaussure1Rouge", "zoneCartonRouge", "chaussureRouge2"},
        {"raquetteRouge", "zoneCartonRouge", "raquetteRouge2"},
        {"chaussure2Rouge", "zoneCartonRouge", "chaussure2Rouge3"},
        {"legoRouge", "zoneCartonRouge", "legoRouge2"},
        {"cubeRouge", "zoneCartonRouge", "cubeRouge2"},
        {"lunetteBleu", "zoneCartonBleu", "lunetteBleu2"},
        {"ballonBleu", "zoneCartonBleu", "ballonBleu2"},
        {"voitureBleu", "zoneCartonBleu", "voitureBleu2"},
        {"theiereBleu", "zoneCartonBleu", "theiereBleu2"},
        {"legoBleu", "zoneCartonBleu", nullptr},
    }};

    // The happy Fumbo's hotspot comes in, in place of the surprised one's,
    // once the page is solved.
    static constexpr std::array<HotspotRow, 3> kHotspots{{
        {.name = "ACTcartonPage01", .key = soundFumboV04::carton},
        {.name = "ACTfumboPage01", .key = soundFumboV04::fumboEtonne},
        {.name = "ACTfumbo2Page01",
         .key = soundFumboV04::fumboContent,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTfumboPage01"},
    }};
    // The toys and their sorted copies.
    static void gameClips(std::vector<std::string>& clips);
    // The other clips the page drives or tests.
    static constexpr std::array<const char*, 8> kClips{
        "zoneCartonJaune", "zoneCartonRouge", "zoneCartonBleu", "cartonJaune",
        "cartonRouge",     "cartonBleu",      "fumboPage01",    "fondHistoire013"};

    // Sorted toys that solve the page, whatever their colours.
    static constexpr int kToysToSolve = 9;
    // Delay from the solving frame to the stars, in ms.
    static constexpr double kRewardDelayMs = 800;
    // A toy in the hand is raised to this child index of the page: the
    // artwork keeps the sixteen toys on indices 38 to 53, above the boxes
    // and below the stars, so it comes in front of every other toy.
    static constexpr int kRaisedIndex = 53;
    static constexpr double kLiftScale = 1.3;

    // Sorted count: how many toys have gone into their boxes.
    int i = 0;

    void setUp();

    // --- the toys ---
    // drag and drop serve every toy: the toy is the clip the listener is on.
    void drag(rt::Event& e);
    void drop(rt::Event& e);
    // The per-frame check of the toy in row T of kToys; one instantiation
    // per toy, so that each can remove itself alone.
    template <std::size_t T>
    void enterFrameCollision(rt::Event& e);
    void enterFrameArrowPage01(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

  private:
    // The page is solved from the frame in which the count first reaches
    // the target (two toys sorted in one frame may take it past).
    bool solved() const { return i >= kToysToSolve; }
    // Attaches each toy's drag and drop, then its per-frame check.
    template <std::size_t... T>
    void attachToys(std::index_sequence<T...>);
    void attachToy(const Toy& toy, void (page01_219::*check)(rt::Event&));
    // The toy goes into its box: hidden, its copy shown, counted, the box sound.
    void sortToy(const Toy& toy);
};
