/*
 * Runs the page as a chain of one-shot steps, each preparing the next. The touch on the door
 * starts two timers; the longer one makes the pig grabbable, the first grab adds the per-frame
 * doorway check, and that check sets cochonDehors. A separate frame listener, present since
 * set-up, polls the flag and starts the reward timer. The door handler and both frame checks
 * remove themselves once they have acted, so none acts twice.
 */
#include "stories/story2/page05_349.h"

page05_349::page05_349(rt::Player& player) : Page(player) {
    addFrameScript(1, &page05_349::setUp);
}

void page05_349::setUp() {
    setUpPage(kTextSets);

    makeRewardTimer(kRewardDelayMs);
    cochonAttrape = std::make_shared<rt::Timer>(player(), kCochonAttrapeMs, 1);
    cochonSon = std::make_shared<rt::Timer>(player(), kCochonSonMs, 1);

    for (const char* name : {"produitSol", "chiffonSol", "traceSol", "cochonMarcheAnim"})
        setShown(name, false);
    cochonDehors = false;

    useHotspots(kHotspots);

    if (auto porte = clip("porte"))
        porte->addEventListener(rt::EventType::TouchBegin, this, &page05_349::onTouchTapporte);
    // The release is listened for from set-up but the grab only after cochonAttrape fires, so the
    // drop handler can run for a pig that was never picked up.
    if (auto pig = clip("cochonMarcheAnim"))
        pig->addEventListener(rt::EventType::TouchEnd, this, &page05_349::dropcochonMarcheAnim);
    addEventListener(rt::EventType::EnterFrame, this, &page05_349::enterFrameArrowPage05);

    attachHotspots();
}

// --- the door opens and the pig walks in ---

void page05_349::onTouchTapporte(rt::Event&) {
    auto porte = clip("porte");
    if (!porte) return;
    porte->gotoAndStop(kDoorOpen);
    if (auto fumbo = clip("fumboPage05")) fumbo->gotoAndStop(kDoorOpenFrame);
    for (const char* name : {"traceSol", "produitSol", "chiffonSol"}) setShown(name, true);
    if (auto tracks = clip("traceSol")) tracks->gotoAndPlay(2);
    setShown("cochonMarcheAnim", true);
    if (auto pig = clip("cochonMarcheAnim")) pig->gotoAndPlay(2);
    swapHotspot("ACTfumboPage05", "ACTfumbo03Page05");
    soundFumboV04::playporteOuvre();
    cochonSon->addEventListener(rt::EventType::TimerComplete, this, &page05_349::cochonSonComplete);
    cochonSon->start();
    texts("textePage05").gotoAndStop(kDoorOpenFrame);
    // Both timers start in this one touch, so with 800 and 2800 ms the running sound comes 2000 ms
    // before the pig can be caught.
    cochonAttrape->addEventListener(rt::EventType::TimerComplete, this,
                                    &page05_349::cochonAttrapeComplete);
    cochonAttrape->start();
    // It opens once; later touches on it do nothing.
    porte->removeEventListener(rt::EventType::TouchBegin, this, &page05_349::onTouchTapporte);
}

void page05_349::cochonSonComplete(rt::Event&) {
    soundFumboV04::playcourir();
}

void page05_349::cochonAttrapeComplete(rt::Event&) {
    if (auto pig = clip("cochonMarcheAnim"))
        pig->addEventListener(rt::EventType::TouchBegin, this, &page05_349::dragcochonMarcheAnim);
}

// --- the pig dragged back out ---

void page05_349::dragcochonMarcheAnim(rt::Event& e) {
    auto pig = clip("cochonMarcheAnim");
    if (!pig) return;
    // Caught, it stops on the step it was taking, and stays so.
    pig->stop();
    // The factor of 1 keeps the pig at its own size while it is carried.
    pickUp(*pig, e, kRaisedIndex, 1, &soundFumboV04::playcochonMecontent);
    // The doorway is watched from the first grab on (adding it again at a
    // later grab changes nothing).
    addEventListener(rt::EventType::EnterFrame, this,
                     &page05_349::enterFrameCollisioncochonMarcheAnim);
}

void page05_349::dropcochonMarcheAnim(rt::Event& e) {
    auto pig = clip("cochonMarcheAnim");
    if (!pig) return;
    // Where it lies now is for the doorway's check to judge.
    letGo(*pig, e);
}

void page05_349::enterFrameCollisioncochonMarcheAnim(rt::Event&) {
    auto pig = clip("cochonMarcheAnim");
    auto doorway = child<rt::DisplayObject>("zonePortePage05");
    // A miss leaves the listener in place, so the test repeats on the next frame. It also runs
    // while the pig is still in the hand, so no release is needed.
    if (!pig || !doorway || !overlaps(*pig, *doorway)) return;
    if (auto porte = clip("porte")) porte->gotoAndStop(kDoorShut);
    if (auto fumbo = clip("fumboPage05")) fumbo->gotoAndStop(kPigOutFrame);
    pig->setVisible(false);
    cochonDehors = true;
    showHotspot("ACTportePage05");
    swapHotspot("ACTfumbo03Page05", "ACTfumbo02Page05");
    soundFumboV04::playporteFerme();
    removeEventListener(rt::EventType::EnterFrame, this,
                        &page05_349::enterFrameCollisioncochonMarcheAnim);
}

// --- success ---

void page05_349::enterFrameArrowPage05(rt::Event&) {
    // This listener was added before the doorway check, so it sees the flag one frame after the
    // pig goes out, and the 600 ms count from there.
    if (!cochonDehors) return;
    startRewardTimer(&page05_349::timerStarWinComplete);
    texts("textePage05").gotoAndStop(kPigOutFrame);
    removeEventListener(rt::EventType::EnterFrame, this, &page05_349::enterFrameArrowPage05);
}

void page05_349::timerStarWinComplete(rt::Event&) {
    rewardCore();
}
