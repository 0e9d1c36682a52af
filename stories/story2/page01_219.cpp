#include "stories/story2/page01_219.h"

#include <utility>

#include "sound/soundFumboV04.h"

page01_219::page01_219(rt::Player& player) : Page(player) {
    addFrameScript(1, &page01_219::setUp);
}

rt::ClassNeeds page01_219::needs() {
    rt::ClassNeeds n;
    for (const Toy& toy : kToys) {
        n.children.push_back(toy.name);
        if (toy.sorted) n.children.push_back(toy.sorted);
    }
    for (const char* name :
         {"zoneCartonJaune", "zoneCartonRouge", "zoneCartonBleu", "cartonJaune", "cartonRouge",
          "cartonBleu", "fumboPage01", "ACTcartonPage01", "ACTfumboPage01", "ACTfumbo2Page01",
          "starWin", "starWin2", "next_arrow_indication", "fondHistoire013"})
        n.children.push_back(name);
    for (const auto& name : TextVariants::names("textePage01")) n.children.push_back(name);
    return n;
}

void page01_219::setUp() {
    setUpPage({"textePage01"});

    makeRewardTimer(kRewardDelayMs);

    for (const Toy& toy : kToys)
        if (toy.sorted)
            if (auto copy = clip(toy.sorted)) copy->setVisible(false);
    if (auto h = clip("ACTfumbo2Page01")) h->setVisible(false);

    i = 0;

    attachToys(std::make_index_sequence<kToys.size()>{});
    // Registered after the sixteen toy checks, so it runs after them in
    // every frame and sees the count they leave.
    addEventListener(rt::EventType::EnterFrame, this, &page01_219::enterFrameArrowPage01);

    if (auto h = clip("ACTcartonPage01"))
        h->addEventListener(rt::EventType::TouchBegin, this,
                            &page01_219::onTouchTapACTcartonPage01);
    if (auto h = clip("ACTfumboPage01"))
        h->addEventListener(rt::EventType::TouchBegin, this, &page01_219::onTouchTapACTfumboPage01);
    if (auto h = clip("ACTfumbo2Page01"))
        h->addEventListener(rt::EventType::TouchBegin, this,
                            &page01_219::onTouchTapACTfumbo2Page01);
}

template <std::size_t... T>
void page01_219::attachToys(std::index_sequence<T...>) {
    (attachToy(kToys[T], &page01_219::enterFrameCollision<T>), ...);
}

void page01_219::attachToy(const Toy& toy, void (page01_219::*check)(rt::Event&)) {
    if (auto t = clip(toy.name)) {
        t->addEventListener(rt::EventType::TouchBegin, this, &page01_219::drag);
        t->addEventListener(rt::EventType::TouchEnd, this, &page01_219::drop);
    }
    addEventListener(rt::EventType::EnterFrame, this, check);
}

// --- the toys ---

void page01_219::drag(rt::Event& e) {
    auto* toy = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
    if (!toy) return;
    pickUp(*toy, e, kRaisedIndex, kLiftScale, &soundFumboV04::playpauser);
}

void page01_219::drop(rt::Event& e) {
    auto* toy = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
    if (!toy) return;
    // Where it lies now is for the per-frame checks to judge.
    letGo(*toy, e);
}

template <std::size_t T>
void page01_219::enterFrameCollision(rt::Event&) {
    const Toy& toy = kToys[T];
    auto t = clip(toy.name);
    auto zone = child<rt::DisplayObject>(toy.zone);
    // Only the zone of its own colour: over another box a toy is simply
    // left where it lies.
    if (!t || !zone || !overlaps(*t, *zone)) return;
    sortToy(toy);
    removeEventListener(rt::EventType::EnterFrame, this, &page01_219::enterFrameCollision<T>);
}

void page01_219::sortToy(const Toy& toy) {
    if (auto t = clip(toy.name)) t->setVisible(false);
    if (toy.sorted)
        if (auto copy = clip(toy.sorted)) copy->setVisible(true);
    ++i;
    soundFumboV04::playcarton();
}

void page01_219::enterFrameArrowPage01(rt::Event&) {
    if (!solved()) return;
    startRewardTimer(&page01_219::timerStarWinComplete);
    if (auto fumbo = clip("fumboPage01")) fumbo->gotoAndStop(2);
    if (auto h = clip("ACTfumbo2Page01")) h->setVisible(true);
    if (auto h = clip("ACTfumboPage01")) h->setVisible(false);
    texts("textePage01").gotoAndStop(2);
    removeEventListener(rt::EventType::EnterFrame, this, &page01_219::enterFrameArrowPage01);
}

void page01_219::timerStarWinComplete(rt::Event&) {
    rewardCore();
}

// --- hotspots ---

void page01_219::onTouchTapACTcartonPage01(rt::Event&) {
    touchHotspot("ACTcartonPage01", &soundFumboV04::playcarton, soundFumboV04::stopcarton,
                 &page01_219::ecoutestopcarton);
}

void page01_219::ecoutestopcarton(rt::Event&) {
    hotspotBack("ACTcartonPage01", soundFumboV04::stopcarton, &page01_219::ecoutestopcarton);
}

void page01_219::onTouchTapACTfumboPage01(rt::Event&) {
    touchHotspot("ACTfumboPage01", &soundFumboV04::playfumboEtonne, soundFumboV04::stopfumboEtonne,
                 &page01_219::ecoutestopfumboEtonne);
}

void page01_219::ecoutestopfumboEtonne(rt::Event&) {
    // Once the page is solved the surprised Fumbo has given way to the happy
    // one: a sound that ends after that does not bring him back.
    if (solved())
        soundFumboV04::stopfumboEtonne.removeEventListener(rt::EventType::SoundComplete, this,
                                                           &page01_219::ecoutestopfumboEtonne);
    else
        hotspotBack("ACTfumboPage01", soundFumboV04::stopfumboEtonne,
                    &page01_219::ecoutestopfumboEtonne);
}

void page01_219::onTouchTapACTfumbo2Page01(rt::Event&) {
    touchHotspot("ACTfumbo2Page01", &soundFumboV04::playfumboContent,
                 soundFumboV04::stopfumboContent, &page01_219::ecoutestopfumboContent);
}

void page01_219::ecoutestopfumboContent(rt::Event&) {
    hotspotBack("ACTfumbo2Page01", soundFumboV04::stopfumboContent,
                &page01_219::ecoutestopfumboContent);
}
