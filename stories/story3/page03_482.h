// Story 3 page 3: the seesaw. The rabbit and the squirrel sit on one end,
// Fumbo on the other. The child presses the two ends in turn, starting with
// the rabbit and squirrel's end; each press tips the seesaw with a creak.
// The sixth press, on Fumbo's end, makes the seesaw spring back and throw
// Fumbo over onto his friends; the reward follows.
#pragma once

#include "pages/page.h"

class page03_482 : public Page {
  public:
    explicit page03_482(rt::Player& player);
    static rt::ClassNeeds needs();

    static constexpr double kRewardDelayMs = 800;
    // The press that throws Fumbo.
    static constexpr int kLastPress = 6;

    // Presses made, 0 to 6.
    int i = 0;

    void setUp();

    // --- the two ends of the seesaw ---
    void onTouchTapbasculeLapinEcureuil(rt::Event& e);
    void onTouchTapbasculeFumbo(rt::Event& e);

    // --- the reward ---
    void timerStarWinComplete(rt::Event& e);

    // --- hotspots ---
    void onTouchTapACTjeuxPage03(rt::Event& e);
    void ecoutestopjeux(rt::Event& e);
    void onTouchTapACTfumboPage03(rt::Event& e);
    void ecoutestopfumboRire(rt::Event& e);
    void onTouchTapACTlapinPage03(rt::Event& e);
    void ecoutestoplapinRire(rt::Event& e);
    void onTouchTapACTecureuilPage03(rt::Event& e);
    void ecoutestopecureuilRire(rt::Event& e);
    void onTouchTapACTlapin2Page03(rt::Event& e);
    void ecoutestoplapinMecontent(rt::Event& e);
    void onTouchTapACTecureuil2Page03(rt::Event& e);
    void ecoutestopecureuilMecontent(rt::Event& e);
    void onTouchTapACTfumboLapinPage03(rt::Event& e);
    void ecoutestopfumboMecontent(rt::Event& e);

  private:
    // The friends' hotspots follow the end that has just gone down.
    void showFriendsHotspots(bool friends);
};
