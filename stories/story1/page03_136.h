// Story 1 page 3: sawing the box. The child drags the rabbit into the
// magic box, which closes on it; then touching the box saws it. The sawing
// lasts 2000 ms from the first saw touch, after which the box lies in two
// halves, the rabbit is happy again, and the reward follows 800 ms later.
#pragma once

#include <memory>

#include "pages/page.h"

class page03_136 : public Page {
  public:
    explicit page03_136(rt::Player& player);
    static rt::ClassNeeds needs();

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

    // --- hotspots ---
    void onTouchTapACTfumbo01Page03(rt::Event& e);
    void ecoutestopfumboRire(rt::Event& e);
    void onTouchTapACTfumbo02Page03(rt::Event& e);
    void ecoutestopfumboEtonne(rt::Event& e);
    void onTouchTapACTlapin01Page03(rt::Event& e);
    void ecoutestoplapinTriste(rt::Event& e);
    void onTouchTapACTlapin02Page03(rt::Event& e);
    void ecoutestoplapinContent(rt::Event& e);
    void onTouchTapACTsciePage03(rt::Event& e);
    void ecoutestopscie(rt::Event& e);
    void onTouchTapACTboiteNormal(rt::Event& e);
    void ecoutestopboite(rt::Event& e);
    void onTouchTapACTboiteCouperEnDeux(rt::Event& e);
    void ecoutestopboite2(rt::Event& e);
    void onTouchTapACTchapeauPage03(rt::Event& e);
    void ecoutestopchapeau(rt::Event& e);
    void onTouchTapACTcordePage03(rt::Event& e);
    void ecoutestopcorde(rt::Event& e);
    void onTouchTapACTrideauPage03(rt::Event& e);
    void ecoutestoprideauxImmobile(rt::Event& e);

  private:
    // The box with the rabbit inside, once the box shows it.
    std::shared_ptr<rt::MovieClip> boiteLapin() const;
};
