/*
 * Plays a table-driven touching game: the figure's path says which star counts next, and touche is
 * the cursor into it. Set-up lights the path's first star and gives the stars one shared touch
 * handler, which plays the row's note, moves the light on and advances the cursor. The last row
 * sets etoileCasserol, which the enter-frame listener waits for before it poses the characters,
 * swaps the hotspots and starts the reward timer. The tables are held by reference and span, so
 * they must outlive the page.
 */
#include "stories/story4/star_figure_page.h"

StarFigurePage::StarFigurePage(rt::Player& player, const StarFigure& figure,
                               std::span<const HotspotRow> hotspots)
    : Page(player), figure_(figure), hotspots_(hotspots) {
    addFrameScript(1, &StarFigurePage::setUp);
}

void StarFigurePage::figureClips(const StarFigure& figure, std::vector<std::string>& clips) {
    for (const char* name : {figure.sky, figure.outline, kBulle, kFumbo, kRenard})
        clips.push_back(name);
    for (const char* s : figure.stars) clips.push_back(std::string(figure.sky) + "." + s);
}

void StarFigurePage::setUp() {
    const std::array<const char*, 1> textSets{figure_.textSet};
    setUpPage(textSets);

    etoileCasserol = false;
    touche = 0;
    makeRewardTimer(kRewardDelayMs);

    if (!figure_.bubbleUntilFirstTouch) setShown(kBulle, false);
    // Only the starting star is lit.
    for (const char* s : figure_.stars) setStarShown(s, false);
    setStarShown(figure_.path.front().star, true);
    useHotspots(hotspots_);

    for (const char* s : figure_.stars)
        if (auto c = star(s))
            c->addEventListener(rt::EventType::TouchBegin, this, &StarFigurePage::onTouchTapetoile);
    addEventListener(rt::EventType::EnterFrame, this, &StarFigurePage::enterFrameArrowPage);

    attachHotspots();
}

// --- the stars ---

std::shared_ptr<rt::DisplayObject> StarFigurePage::star(const char* name) const {
    auto sky = clip(figure_.sky);
    return sky ? sky->child<rt::DisplayObject>(name) : nullptr;
}

void StarFigurePage::setStarShown(const char* name, bool shown) const {
    if (auto s = star(name)) s->setVisible(shown);
}

void StarFigurePage::onTouchTapetoile(rt::Event& e) {
    if (touche >= figure_.path.size()) return;
    const StarTouch& t = figure_.path[touche];
    // Only the lit star can be touched, so it is the path's next row; a
    // touch that the star's hiding has not yet kept out counts for nothing.
    if (e.currentTarget != star(t.star).get()) return;
    t.note.play();
    if (t.stroke)
        if (auto outline = clip(figure_.outline)) outline->nextFrame();
    setStarShown(t.star, false);
    if (t.next) setStarShown(t.next, true);
    if (t.traceText) trace(t.traceText);
    // touche still holds the row just played, so 0 means the first touch; the increment has to
    // stay below this test.
    if (touche == 0) {
        if (figure_.textAtFirstTouch) texts(figure_.textSet).gotoAndStop(figure_.textAtFirstTouch);
        if (figure_.bubbleUntilFirstTouch) setShown(kBulle, false);
    }
    // The twelfth touch takes touche from 11 to 12, the path's size, and completes the figure; the
    // guard at the top then turns later touches away.
    if (++touche == figure_.path.size()) etoileCasserol = true;
}

// --- the reward ---

void StarFigurePage::enterFrameArrowPage(rt::Event&) {
    if (!etoileCasserol) return;
    startRewardTimer(&StarFigurePage::timerStarWinComplete);
    if (auto fumbo = clip(kFumbo)) fumbo->gotoAndStop(2);
    if (auto renard = clip(kRenard)) renard->gotoAndStop(2);
    // The second hotspots come in, in place of the first.
    for (const HotspotRow& row : hotspots_)
        if (row.has(hotspot::kTwin)) swapHotspot(row.twinOf, row.name);
    setShown(kBulle, true);
    texts(figure_.textSet).gotoAndStop(figure_.textAtCompletion);
    // etoileCasserol stays true, so without this removal the whole block would run again on the
    // next frame.
    removeEventListener(rt::EventType::EnterFrame, this, &StarFigurePage::enterFrameArrowPage);
}

void StarFigurePage::timerStarWinComplete(rt::Event&) {
    rewardCore();
}
