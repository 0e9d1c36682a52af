// The star-figure game of story 4, played on page 3 (the saucepan) and page
// 4 (the heart): a figure of eleven stars drawn by touching them one after
// another. Only the star to touch next is lit; each touch plays its note,
// puts that star out, lights the next one and, from the second touch on,
// draws one more stroke of the outline. One star is lit twice on the path.
// When the twelfth touch has drawn the last stroke, the characters rejoice,
// the bubble and the last text show and the reward follows at once.
//
// A page of this game is its figure's tables: the path of twelve touches
// (star, note, stroke, star lit next, trace), its clips and what the first
// touch changes.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "pages/page.h"
#include "sound/sound_key.h"

// One touch of the path, a row of the figure's path table.
struct StarTouch {
    const char* star;                 // the star touched, the only one lit
    sound::Key note;                  // the note it plays
    bool stroke;                      // the outline steps one frame forward
    const char* next;                 // the star lit next (none after the last touch)
    const char* traceText = nullptr;  // written after the touch, where there is one
};

// What tells one figure's page from the other's.
struct StarFigure {
    static constexpr std::size_t kStars = 11;
    static constexpr std::size_t kTouches = 12;

    const char* textSet;  // the page's text variant set
    const char* sky;      // the clip holding the eleven lit stars
    const char* outline;  // one frame per stroke: frame 1 none, frame 12 the whole figure
    // The eleven stars, in the order set-up attaches their touch handlers.
    std::array<const char*, kStars> stars;
    std::array<StarTouch, kTouches> path;
    // The text's frame after the first touch; 0: the first touch leaves it.
    int textAtFirstTouch;
    // true: the bubble shows from set-up and goes at the first touch;
    // false: it is hidden from set-up. Either way it shows at completion.
    bool bubbleUntilFirstTouch;
    int textAtCompletion;
};

class StarFigurePage : public Page {
  public:
    // Both figures' pages name their bubble and their characters so.
    static constexpr const char* kBulle = "bullePage03";
    static constexpr const char* kFumbo = "fumboPage03";
    static constexpr const char* kRenard = "renardPage03";
    // From completion to the stars, in ms: as soon as the timer can fire.
    static constexpr double kRewardDelayMs = 1;

    // The figure is complete.
    bool etoileCasserol = false;
    // The path's next row: touches made so far. The start star is lit
    // twice; this tells its first touch (0, the start) from its second.
    std::size_t touche = 0;

  protected:
    StarFigurePage(rt::Player& player, const StarFigure& figure,
                   std::span<const HotspotRow> hotspots);

    // The clips a figure's tables name, for the page's artwork needs.
    static void figureClips(const StarFigure& figure, std::vector<std::string>& clips);

    void setUp();

    // --- the stars ---
    // Every star's touch-begin: the star is the clip the listener is on.
    void onTouchTapetoile(rt::Event& e);

    // --- the reward ---
    // The page's enterFrameArrowPage check (03 on page 3, 06 on page 4).
    void enterFrameArrowPage(rt::Event& e);
    void timerStarWinComplete(rt::Event& e);

  private:
    std::shared_ptr<rt::DisplayObject> star(const char* name) const;
    void setStarShown(const char* name, bool shown) const;

    const StarFigure& figure_;
    std::span<const HotspotRow> hotspots_;
};
