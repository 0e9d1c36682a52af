// Story 4 page 3: joining the stars. The child draws the saucepan of stars
// by touching its eleven stars one after another. Only the star to touch
// next is lit; each touch plays a note, puts that star out, lights the next
// one and draws one more stroke of the outline. The saucepan's handle
// starts at etoile09, so that star is lit twice: first as the starting star
// (no stroke yet), then again when the pan's rim comes back to it. Once the
// last stroke is drawn, Fumbo and the fox look up, the last text shows and
// the reward follows as soon as its 1 ms timer fires.
#pragma once

#include "pages/page.h"

class page03_616 : public Page {
  public:
    explicit page03_616(rt::Player& player);
    static rt::ClassNeeds needs();

    static constexpr double kRewardDelayMs = 1;

    // etoile09 has not been touched yet: it is lit twice on the path, and
    // this tells its first touch (the start) from its second.
    bool etoile09 = true;
    // The figure is complete.
    bool etoileCasserol = false;

    void setUp();

    // --- the stars ---
    void onTouchTapetoile01(rt::Event& e);
    void onTouchTapetoile02(rt::Event& e);
    void onTouchTapetoile03(rt::Event& e);
    void onTouchTapetoile04(rt::Event& e);
    void onTouchTapetoile05(rt::Event& e);
    void onTouchTapetoile06(rt::Event& e);
    void onTouchTapetoile07(rt::Event& e);
    void onTouchTapetoile08(rt::Event& e);
    void onTouchTapetoile09(rt::Event& e);
    void onTouchTapetoile10(rt::Event& e);
    void onTouchTapetoile11(rt::Event& e);

    // --- the reward ---
    void enterFrameArrowPage03(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

    // --- hotspots ---
    void onTouchTapACTfumboPage03(rt::Event& e);
    void ecoutestopfumboEtonne(rt::Event& e);
    void onTouchTapACTrenardPage03(rt::Event& e);
    void ecoutestoprenardEtonne(rt::Event& e);
    void onTouchTapACTfumbo02Page03(rt::Event& e);
    void ecoutestopfumboContent(rt::Event& e);
    void onTouchTapACTrenard02Page03(rt::Event& e);
    void ecoutestoprenardContent(rt::Event& e);

  private:
    // One touch of the path: the note, a stroke of the outline (unless
    // stroke is false), the touched star put out and the next one (if any)
    // lit.
    void joinStar(const char* touched, void (*note)(), bool stroke, const char* next);
    void setStarShown(const char* star, bool shown) const;
};
