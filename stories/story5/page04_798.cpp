/*
 * Lets three clips be dragged onto a target and swaps each for its counterpart once it is dropped
 * there. Two tables with the same row order drive it: kFriends holds the names, the flag and two
 * switches, and kHandlers the touch handlers, so the small drag and drop handlers only pick a row
 * for pickUpFriend or letGoFriend. letGoFriend sets the row's flag, and the EnterFrame listener
 * waits for all three flags before it starts the reward timer and removes itself.
 */
#include "stories/story5/page04_798.h"

// The row order is shared with kHandlers and with the literal indices in the handlers below, so
// moving a row means changing all three. The two closing values are secondText and tracesDrop.
const std::array<page04_798::Friend, 3> page04_798::kFriends{{
    {"fumboPage04", "fumboFuseePage04", &page04_798::fumboDansFusee, false, false},
    {"lapinPage04", "lapinFuseePage04", &page04_798::lapinDansFusee, true, false},
    {"ecureuilPage04", "ecureuilFuseePage04", &page04_798::ecureuilDansFusee, false, true},
}};

const std::array<std::array<page04_798::Handler, 2>, 3> page04_798::kHandlers{{
    {&page04_798::dragfumboPage04, &page04_798::dropfumboPage04},
    {&page04_798::draglapinPage04, &page04_798::droplapinPage04},
    {&page04_798::dragecureuilPage04, &page04_798::dropecureuilPage04},
}};

page04_798::page04_798(rt::Player& player) : Page(player) {
    addFrameScript(1, &page04_798::setUp);
}

void page04_798::gameClips(std::vector<std::string>& clips) {
    for (const Friend& f : kFriends) {
        clips.push_back(f.name);
        clips.push_back(f.aboard);
    }
}

void page04_798::setUp() {
    setUpPage(kTextSets);

    // Cleared here as well as in the class, so that each run of the frame 1 script begins with
    // nobody aboard.
    fumboDansFusee = false;
    lapinDansFusee = false;
    ecureuilDansFusee = false;
    makeRewardTimer(kRewardDelayMs);

    for (const Friend& f : kFriends) setShown(f.aboard, false);
    setShown("bulle02Page04", false);
    useHotspots(kHotspots);

    for (std::size_t i = 0; i < kFriends.size(); ++i) {
        if (auto f = clip(kFriends[i].name)) {
            f->addEventListener(rt::EventType::TouchBegin, this, kHandlers[i][0]);
            f->addEventListener(rt::EventType::TouchEnd, this, kHandlers[i][1]);
        }
    }

    addEventListener(rt::EventType::EnterFrame, this, &page04_798::enterFrameArrowPage04);

    attachHotspots();
}

// --- the boarding ---

void page04_798::pickUpFriend(const Friend& f, rt::Event& e) {
    auto c = clip(f.name);
    if (!c) return;
    // Not scaled: the friend is carried at its own size.
    pickUp(*c, e, kRaisedIndex);
    c->gotoAndStop(kCarriedFrame);
    if (f.secondText) {
        setShown("bullePage04", false);
        texts("textePage04").gotoAndStop(2);
    }
    soundFumboV04::playdeplacerPerso();
}

void page04_798::letGoFriend(const Friend& f, Handler drag, rt::Event& e) {
    auto c = clip(f.name);
    if (!c) return;
    letGo(*c, e, f.tracesDrop);
    auto zone = child<rt::DisplayObject>("zoneFuseePage04");
    // Beside the rocket the friend stays where it was let go, carried pose
    // and all, and can be picked up again.
    if (!zone || !overlaps(*c, *zone)) return;
    c->setVisible(false);
    setShown(f.aboard, true);
    // Writes through the row's pointer to member: for row 1 this sets lapinDansFusee, which the
    // frame handler reads.
    this->*f.dansFusee = true;
    // Removal has to name the very member function that setUp added for this row, which is why the
    // caller passes it in. The drop handler stays attached.
    c->removeEventListener(rt::EventType::TouchBegin, this, drag);
    soundFumboV04::playhublot();
}

void page04_798::dragfumboPage04(rt::Event& e) {
    pickUpFriend(kFriends[0], e);
}
void page04_798::dropfumboPage04(rt::Event& e) {
    letGoFriend(kFriends[0], kHandlers[0][0], e);
}
void page04_798::draglapinPage04(rt::Event& e) {
    pickUpFriend(kFriends[1], e);
}
void page04_798::droplapinPage04(rt::Event& e) {
    letGoFriend(kFriends[1], kHandlers[1][0], e);
}
void page04_798::dragecureuilPage04(rt::Event& e) {
    pickUpFriend(kFriends[2], e);
}
void page04_798::dropecureuilPage04(rt::Event& e) {
    letGoFriend(kFriends[2], kHandlers[2][0], e);
}

void page04_798::enterFrameArrowPage04(rt::Event&) {
    if (!ecureuilDansFusee || !lapinDansFusee || !fumboDansFusee) return;
    startRewardTimer(&page04_798::timerStarWinComplete);
    setShown("bulle02Page04", true);
    if (auto r = clip("fuseePage04")) r->gotoAndStop(2);
    // Retired: a porthole sound still playing does not bring it back.
    hideHotspot("ACThublotPage04");
    texts("textePage04").gotoAndStop(3);
    removeEventListener(rt::EventType::EnterFrame, this, &page04_798::enterFrameArrowPage04);
}

void page04_798::timerStarWinComplete(rt::Event&) {
    rewardCore();
}
