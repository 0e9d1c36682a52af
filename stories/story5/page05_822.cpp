#include "stories/story5/page05_822.h"

const std::array<page05_822::Handler, 6> page05_822::kHandlers{
    &page05_822::onTouchTapnumero5, &page05_822::onTouchTapnumero4, &page05_822::onTouchTapnumero3,
    &page05_822::onTouchTapnumero2, &page05_822::onTouchTapnumero1, &page05_822::onTouchTapnumero0};

page05_822::page05_822(rt::Player& player) : Page(player) {
    addFrameScript(1, &page05_822::setUp);
}

void page05_822::gameClips(std::vector<std::string>& clips) {
    for (const Count& c : kCountdown) clips.push_back(c.numero);
}

void page05_822::setUp() {
    setUpPage(kTextSets);

    useHotspots(kHotspots);
    // The countdown's place is the one number that carries a handler.
    giveTurn(0);

    attachHotspots();
}

// --- the countdown ---

void page05_822::giveTurn(std::size_t step) {
    if (auto n = clip(kCountdown[step].numero))
        n->addEventListener(rt::EventType::TouchBegin, this, kHandlers[step]);
}

void page05_822::count(std::size_t step) {
    const Count& c = kCountdown[step];
    if (auto n = clip("nuage")) n->nextFrame();
    // Hidden, the number takes no further touch: a second quick touch on
    // it counts for nothing.
    setShown(c.numero, false);
    if (c.fuseeFrame)
        if (auto r = clip("fuseePage05")) r->gotoAndStop(c.fuseeFrame);
    giveTurn(step + 1);
    trace(c.traceText);
    if (c.texteFrame) texts("textePage05").gotoAndStop(c.texteFrame);
    soundFumboV04::playcompteur();
}

void page05_822::onTouchTapnumero5(rt::Event&) {
    count(0);
}
void page05_822::onTouchTapnumero4(rt::Event&) {
    count(1);
}
void page05_822::onTouchTapnumero3(rt::Event&) {
    count(2);
}
void page05_822::onTouchTapnumero2(rt::Event&) {
    count(3);
    soundFumboV04::playmoteur();
}
void page05_822::onTouchTapnumero1(rt::Event&) {
    count(4);
}

void page05_822::onTouchTapnumero0(rt::Event&) {
    const Count& c = kCountdown[5];
    if (auto n = clip("nuage")) n->nextFrame();
    if (auto r = clip("fuseePage05")) r->gotoAndStop(c.fuseeFrame);
    setShown(c.numero, false);
    trace(c.traceText);
    setShown("bullePage05", false);
    texts("textePage05").gotoAndStop(c.texteFrame);
    // The reward's core, with the count and the lift-off sounding together
    // with the chapter's end and the hotspots swapped before the trace.
    if (auto s = clip("starWin")) s->gotoAndPlay(2);
    if (auto s = clip("starWin2")) s->gotoAndPlay(2);
    soundFumboV04::playcompteur();
    soundFumboV04::playfinChapitre();
    soundFumboV04::playdecollage();
    swapHotspot("ACTfuseePage05", "ACTfusee2Page05");
    trace("fleche blanche");
    if (auto a = clip("next_arrow_indication")) a->gotoAndPlay("arrow_indication");
}
