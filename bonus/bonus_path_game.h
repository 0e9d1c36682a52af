// The bonus path game. A character waits at its start; two to four paths
// each begin at a drop zone, and one of them ends at the target. The child
// drags the character onto a zone: the character disappears and that
// path's clip plays the character's run. A wrong run ends elsewhere and
// brings the character back to its start, ready for another try; the right
// one ends at the target, which shows the character arrived, and a little
// later the game rewards the child with stars, the star sound, the
// section's second text and the target's second hotspot. A reset button
// starts the game again; five go buttons open the other games.
//
// All six games of the bonus section are this one class, each driven by its
// row of the games table (bonus/bonus_games.h). Game N names its clips with
// N's two digits: "persoPage04", "zone02Page04", "chemin02Page04", ...
#pragma once

#include <array>
#include <string>

#include "pages/page.h"
#include "sound/soundFumboV04.h"
#include "sound/sound_key.h"

// One path clip of a game: its class and the frame E where its run ends.
struct BonusPathRow {
    const char* className = nullptr;
    int frameE = 0;
};

// One row of the games table.
struct BonusGameRow {
    int number;  // 1 to 6: the game's frame in the bonus clip
    const char* className;
    int paths;            // 2 to 4
    int rightPath;        // the path that ends at the target
    rt::Point start;      // the character's start position
    double carriedScale;  // the character's scale while carried
    bool hitAreaChild;    // the drop tests ACTpersoPageNN; else the whole character
    sound::Key playPath;  // the sound of a run
    double delayMs;       // D: from the arrival seen to the reward
    sound::Key before;    // the target's hotspot before the arrival
    sound::Key after;     // and after it
    std::array<BonusPathRow, 4> pathClips;

    bool isRight(int path) const { return path == rightPath; }
};

class BonusPathGame : public Page {
  public:
    BonusPathGame(rt::Player& player, const BonusGameRow& game);
    // What every game needs of its artwork.
    static rt::ClassNeeds needsOf(const BonusGameRow& game);

    const BonusGameRow& game() const { return *game_; }

    // The character has been dropped on the right path's zone.
    bool persoArriver = false;
    // The reward has run since the set-up or the last reset: the target's
    // second hotspot is the one in use.
    bool recompense = false;

    void setUp();

    // --- the character ---
    void dragperso(rt::Event& e);
    void dropperso(rt::Event& e);

    // --- the finish check, the reward ---
    void OnEnterFrameFinish(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

    // --- reset and go buttons ---
    void resetAll();
    void onTOUCH_TAPReset(rt::Event& e);
    void onTouchTapgo01(rt::Event& e);
    void onTouchTapgo02(rt::Event& e);
    void onTouchTapgo03(rt::Event& e);
    void onTouchTapgo04(rt::Event& e);
    void onTouchTapgo05(rt::Event& e);
    void onTouchTapgo06(rt::Event& e);

    // --- the ends of the runs, called by the path clips at their frame E ---
    // A wrong run has ended: the character stands at its start again.
    void persoRetour();
    // The right run has ended at the target: the target shows the character.
    void persoArrive();

    // The game's name of a clip: stem + "Page" + the game's two digits.
    std::string named(const std::string& stem) const;
    // Drop zone and path clip k (1-based).
    std::string zone(int k) const;
    std::string chemin(int k) const;
    // The go button that opens game n.
    static std::string goButton(int n);

  private:
    using Handler = void (BonusPathGame::*)(rt::Event&);
    static const std::array<Handler, 6> kGoHandlers;

    // Opens game n: this game is reset first.
    void goToGame(int n);
    // The section's text variant set, on the bonus clip.
    TextVariants sectionTexts() const;
    void placeAtStart(rt::DisplayObject& perso) const;
    // The clip the drop tests against the zones.
    std::shared_ptr<rt::DisplayObject> hitArea() const;

    const BonusGameRow* game_;
    // The target's two hotspots: the second, its twin, comes in with the
    // reward and goes with a reset. Their names carry the game's number.
    std::array<std::string, 2> arriverNames_;
    std::array<HotspotRow, 2> arriverHotspots_;
};
