// Story 1 pages 4 to 6 on the book's real artwork, as a child's finger
// meets them: every thing the child is asked to touch is big enough for a
// small finger and, touched in its middle, answers itself rather than a
// clip lying over it. The scenarios play the rules; this catches a
// placement that would swallow the touches.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/player.h"
#include "tests/book_unit/book_fixture.h"

namespace {

// A small finger's touch is about 1 cm: some 80 pixels of the stage on a
// ten-inch tablet.
constexpr double kFingerPx = 80;

struct PageTouches {
    int page;                        // story 1 page number
    std::vector<std::string> names;  // what the child touches there
};

const std::vector<PageTouches> kPages = {
    {4,
     {"ACTpiedCochonPage04", "ACTchapeauPage04", "ACTfumboPage04", "ACTlapinPage04",
      "ACTboitePage04", "ACTcordePage04"}},
    {5, {"fumboPage05", "lapinPage05", "cochonPage05", "ACTchapeauPage05", "ACTcordePage05"}},
    {6, {"cochonPage06", "ACTcordePage06"}},
};

bool isOrBelow(const rt::DisplayObject* hit, const rt::DisplayObject& target) {
    for (const rt::DisplayObject* at = hit; at; at = at->parent())
        if (at == &target) return true;
    return false;
}

class Story1CurtainCall : public book_test::BookFixture {
  protected:
    Story1CurtainCall() : BookFixture(true) {}
    void SetUp() override { open(); }
};

TEST_F(Story1CurtainCall, EveryTouchableThingIsFingerSizedAndOnTop) {
    tap("Histoire001");
    int shown = 1;
    for (const PageTouches& page : kPages) {
        for (; shown < page.page; ++shown) tap("nextBtn");
        for (const std::string& name : page.names) {
            SCOPED_TRACE("page " + std::to_string(page.page) + ": " + name);
            auto& target = object(name);
            const rt::Rect box = target.getBounds(nullptr);
            EXPECT_GE(box.width, kFingerPx);
            EXPECT_GE(box.height, kFingerPx);
            EXPECT_TRUE(isOrBelow(player->hitTest(box.centre()), target));
        }
    }
}

}  // namespace
