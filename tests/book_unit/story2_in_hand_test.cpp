// Story 2 pages 2, 3, 5 and 7 on the book's real artwork: whatever the child
// carries (a box, the cloth or the product, the pig) is in front of every
// clip of the page that takes a touch, wherever it is let go, so it can
// always be picked up again and the page always be solved.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/player.h"
#include "tests/book_unit/book_fixture.h"

namespace {

struct Carried {
    int page;            // the page of story 2
    const char* object;  // what is carried
    const char* zone;    // where it is taken
    const char* before;  // a clip to touch first (what makes it available)
    double waitMs;       // then a wait, in ms
};

// Every object a child carries on these pages, with what makes it
// available: the open cupboard; the door, and the pig's walk in.
const std::vector<Carried> kCarried = {
    {2, "cartonRouge01", "zoneCarton", "placard", 0},
    {3, "chiffon01", "zoneFumboPage03", nullptr, 0},
    {3, "produit01", "zoneFumboPage03", nullptr, 0},
    {5, "cochonMarcheAnim", "zonePortePage05", "porte", 2900},
    {7, "cochonSalePage07", "zoneSautPage07", nullptr, 0},
};

bool within(const rt::DisplayObject* hit, const rt::DisplayObject& obj) {
    for (; hit; hit = hit->parent())
        if (hit == &obj) return true;
    return false;
}

class CarriedObject : public book_test::BookFixture, public ::testing::WithParamInterface<Carried> {
  protected:
    void SetUp() override {
        open();
        if (HasFatalFailure()) return;
        turnTo(2, GetParam().page - 1);
        player->runFrames(2);
    }
};

// Carried over a grid of places all over the room (all but those where it
// would touch the place it is taken), the object is the one a press finds
// at its centre, unless the press lands on the book's own buttons, outside
// the page.
TEST_P(CarriedObject, NothingThatTakesATouchLiesAboveIt) {
    const Carried& c = GetParam();
    if (c.before) tap(c.before);
    player->advanceTo(player->now() + c.waitMs);
    rt::DisplayObject& obj = object(c.object);
    const rt::DisplayObject* page = obj.parent();
    ASSERT_NE(page, nullptr);
    rt::Point at = obj.getBounds(nullptr).centre();
    const int finger = ++touch;
    player->touchBegin(finger, at);
    ASSERT_TRUE(player->isDragging(obj)) << c.object << " cannot be picked up";
    const rt::Rect zone = object(c.zone).getBounds(nullptr);
    int checked = 0;
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 5; ++j) {
            const rt::Point to{80.0 + 140 * i, 200.0 + 120 * j};
            rt::Rect there = obj.getBounds(nullptr);
            there.x += to.x - at.x;
            there.y += to.y - at.y;
            if (there.intersects(zone)) continue;
            player->touchMove(finger, to);
            at = to;
            player->runFrames(1);
            ASSERT_TRUE(obj.visible()) << c.object << " taken away from its zone";
            const rt::Point centre = obj.getBounds(nullptr).centre();
            const rt::DisplayObject* hit = player->hitTest(centre);
            if (!within(hit, *page)) continue;
            EXPECT_TRUE(within(hit, obj))
                << c.object << " under " << hit->name() << " at " << centre.x << "," << centre.y;
            ++checked;
        }
    EXPECT_GT(checked, 0);
    player->touchEnd(finger, at);
}

INSTANTIATE_TEST_SUITE_P(Story2, CarriedObject, ::testing::ValuesIn(kCarried),
                         [](const auto& info) { return std::string(info.param.object); });

}  // namespace
