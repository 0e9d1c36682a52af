// Story 5 page 1: the rocket puzzle. The child drags seven pieces onto
// their places on Fumbo's rocket plan. A piece let go over its own drop
// zone vanishes and its picture shows in place; let go anywhere else it
// goes back home. Once all seven are placed the reward runs at once,
// Fumbo takes his hammer and the hammer hotspot moves with it.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "pages/page.h"
#include "sound/soundFumboV04.h"

class page01_708 : public Page {
  public:
    explicit page01_708(rt::Player& player);

    static constexpr std::array<const char*, 1> kTextSets{"textePage01"};

    // The hammer moves into Fumbo's hand at success: its second hotspot
    // takes over from the one on the bench.
    static constexpr std::array<HotspotRow, 4> kHotspots{{
        {.name = "ACTtasClou", .key = soundFumboV04::clousTas},
        {.name = "ACTfumboPage01", .key = soundFumboV04::fumboNormal},
        {.name = "ACTmarteau", .key = soundFumboV04::marteau},
        {.name = "ACTmarteau2",
         .key = soundFumboV04::marteau,
         .variation = hotspot::kTwin | hotspot::kHiddenAtSetUp,
         .twinOf = "ACTmarteau"},
    }};

    // The pieces, by instance name. A piece's picture in place is its name
    // with "Depart" added, its drop zone its name with "Depart2".
    static constexpr std::array<const char*, 7> kPieces{
        "morceauPetit01", "morceauPetit02", "morceauPetit03", "morceauPetit04",
        "morceauPetit05", "morceauPetit06", "morceauPetit07"};
    // The pieces, their pictures in place and their drop zones.
    static void gameClips(std::vector<std::string>& clips);
    // The other clip the page drives.
    static constexpr std::array<const char*, 1> kClips{"fumboPage01"};

    // A piece in the hand is shown this much bigger: the size of its place.
    static constexpr double kLiftScale = 1.5;

    // Number of pieces placed, 0 to 7.
    int okPosPage01 = 0;
    // xPosmorceauPetitNN, yPosmorceauPetitNN: each piece's home at set-up,
    // in whole units, in the order of kPieces.
    struct Home {
        int xPos = 0;
        int yPos = 0;
    };
    std::array<Home, kPieces.size()> posMorceauPetit{};
    // A shadow that draws nothing: a placed piece wears it alone.
    rt::DropShadowFilter dropShadowOffPage01;

    void setUp();

    // --- the puzzle ---
    void glisserPiecePage01(rt::Event& e);
    void deposePiecePage01(rt::Event& e);
    void OnEnterFrameFinishPage01(rt::Event& e);

  private:
    bool solved() const { return okPosPage01 == static_cast<int>(kPieces.size()); }
    // The index of a piece in kPieces, or -1.
    static int pieceIndex(const std::string& name);
};
