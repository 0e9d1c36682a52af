// Story 2 page 5, the pig walks in, on the book's real artwork: the doorway
// is watched only from the pig's first grab on, which the pig's own walk
// never shows (it walks away from the door).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "runtime/player.h"
#include "stories/story2/page05_349.h"
#include "tests/book_unit/book_fixture.h"

namespace {

class PigWalksIn : public book_test::PageFixture<page05_349> {
  protected:
    PigWalksIn() : PageFixture({.story = 2, .nexts = 4}) {}

    // Puts the pig over the doorway without a finger.
    void pigOnDoorway() {
        rt::DisplayObject& pig = object("cochonMarcheAnim");
        const rt::Point door = object("zonePortePage05").getBounds(nullptr).centre();
        const rt::Point now = pig.getBounds(nullptr).centre();
        pig.setX(pig.x() + door.x - now.x);
        pig.setY(pig.y() + door.y - now.y);
    }
};

// Over the doorway before anyone has caught it, the pig stays in, even once
// it can be caught; grabbed once and let go in the room, it goes out the
// first frame it lies over the doorway, finger or not.
TEST_F(PigWalksIn, TheDoorwayIsWatchedFromTheFirstGrab) {
    tap("porte");
    player->advanceTo(player->now() + 500);
    pigOnDoorway();
    player->runFrames(5);
    EXPECT_TRUE(object("cochonMarcheAnim").visible());
    player->advanceTo(player->now() + page05_349::kCochonAttrapeMs);
    pigOnDoorway();
    player->runFrames(5);
    EXPECT_TRUE(object("cochonMarcheAnim").visible());
    EXPECT_FALSE(page->cochonDehors);

    rt::DisplayObject& pig = object("cochonMarcheAnim");
    const rt::Point from = pig.getBounds(nullptr).centre();
    const rt::Point room{700, 420};
    player->touchBegin(++touch, from);
    ASSERT_TRUE(player->isDragging(pig));
    player->touchMove(touch, room);
    player->touchEnd(touch, room);
    player->runFrames(3);
    EXPECT_TRUE(pig.visible());
    EXPECT_FALSE(page->cochonDehors);

    pigOnDoorway();
    player->runFrames(1);
    EXPECT_FALSE(pig.visible());
    EXPECT_TRUE(page->cochonDehors);
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(page->child("porte"))->currentFrame(),
              page05_349::kDoorShut);
}

}  // namespace
