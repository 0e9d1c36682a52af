// Story 2 page 1, sorting toys, on the book's real artwork: the stacking and
// size of a toy in the hand, the sorted count, and a toy that comes to lie
// on its own box without a finger, which the event log alone cannot show.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/player.h"
#include "shell/book.h"
#include "stories/story2/page01_219.h"
#include "tests/book_unit/book_fixture.h"

namespace fs = std::filesystem;

namespace {

class SortingToys : public book_test::PageFixture<page01_219> {
  protected:
    SortingToys() : PageFixture({.story = 2, .freshLog = true}) {}

    int indexOf(const std::string& name) { return page->getChildIndex(object(name)); }
};

// Every toy, picked up where it lies, comes in front of the boxes, their
// pictures and all the other toys, under the stars, at 1.3 times its size;
// picking it up does not put it in its box, even below its own box. Let go,
// it is its own size again.
TEST_F(SortingToys, AToyInTheHandIsInFrontAndBigger) {
    for (const auto& toy : page01_219::kToys) {
        rt::DisplayObject& t = object(toy.name);
        const rt::Point at = t.getBounds(nullptr).centre();
        const int id = ++touch;
        player->touchBegin(id, at);
        EXPECT_EQ(indexOf(toy.name), page01_219::kRaisedIndex) << toy.name;
        for (const auto& other : page01_219::kToys) {
            if (other.name != toy.name) {
                EXPECT_GT(indexOf(toy.name), indexOf(other.name));
            }
            if (other.sorted) {
                EXPECT_GT(indexOf(toy.name), indexOf(other.sorted));
            }
        }
        for (const char* name : {"cartonJaune", "cartonRouge", "cartonBleu", "ACTcartonPage01",
                                 "fumboPage01", "ACTfumbo2Page01", "textePage01EN"})
            EXPECT_GT(indexOf(toy.name), indexOf(name)) << toy.name << " over " << name;
        EXPECT_LT(indexOf(toy.name), indexOf("starWin"));
        EXPECT_DOUBLE_EQ(t.scaleX(), 1.3);
        EXPECT_DOUBLE_EQ(t.scaleY(), 1.3);
        player->runFrames(2);
        EXPECT_TRUE(t.visible()) << toy.name << " was taken on being picked up";
        player->touchEnd(id, at);
        EXPECT_DOUBLE_EQ(t.scaleX(), 1);
        EXPECT_DOUBLE_EQ(t.scaleY(), 1);
    }
    EXPECT_EQ(page->i, 0);
    EXPECT_EQ(count("play pauser"), 16);
    EXPECT_EQ(count("trace drop"), 16);
    EXPECT_EQ(count("play carton"), 0);
}

// A toy put on its own box by nobody's finger is taken on the next frame;
// a taken toy put back on its box is not counted again; a toy on another
// colour's box is never counted.
TEST_F(SortingToys, TheCountFollowsTheToysOnTheirOwnBoxes) {
    auto place = [&](const char* toy, const char* zone) {
        rt::DisplayObject& t = object(toy);
        const rt::Point target = object(zone).getBounds(nullptr).centre();
        const rt::Point now = t.getBounds(nullptr).centre();
        t.setX(t.x() + target.x - now.x);
        t.setY(t.y() + target.y - now.y);
    };
    place("voitureBleu", "zoneCartonBleu");
    EXPECT_TRUE(object("voitureBleu").visible());
    player->runFrames(1);
    EXPECT_FALSE(object("voitureBleu").visible());
    EXPECT_TRUE(object("voitureBleu2").visible());
    EXPECT_EQ(page->i, 1);

    place("voitureBleu", "zoneCartonBleu");
    place("legoRouge", "zoneCartonJaune");
    place("bouleJaune", "zoneCartonBleu");
    player->runFrames(3);
    EXPECT_EQ(page->i, 1);
    EXPECT_TRUE(object("legoRouge").visible());
    EXPECT_TRUE(object("bouleJaune").visible());

    // All sixteen on their own boxes at once: each counted exactly once.
    for (const auto& toy : page01_219::kToys) place(toy.name, toy.zone);
    player->runFrames(1);
    EXPECT_EQ(page->i, 16);
    EXPECT_EQ(count("play carton"), 16);
    for (const auto& toy : page01_219::kToys) {
        EXPECT_FALSE(object(toy.name).visible()) << toy.name;
        if (toy.sorted) {
            EXPECT_TRUE(object(toy.sorted).visible()) << toy.sorted;
        }
    }
    // Fifteen sorted in one frame, far past nine: solved, and rewarded once.
    EXPECT_EQ(std::dynamic_pointer_cast<rt::MovieClip>(page->child("fumboPage01"))->currentFrame(),
              2);
    player->runFrames(60);
    EXPECT_EQ(page->i, 16);
    EXPECT_EQ(count("trace fleche blanche"), 1);
    EXPECT_EQ(count("play starWin"), 1);
}

// The stars and the arrow draw over the room but leave the toys and Fumbo
// under them within reach, while they play and after.
TEST_F(SortingToys, TheRewardLeavesTheRoomWithinReach) {
    for (const auto& toy : page01_219::kToys) {
        if (std::string(toy.name) == "lunetteBleu" || std::string(toy.name) == "bouleJaune")
            continue;
        rt::DisplayObject& t = object(toy.name);
        const int id = ++touch;
        const rt::Point from = t.getBounds(nullptr).centre();
        const rt::Point to = object(toy.zone).getBounds(nullptr).centre();
        player->touchBegin(id, from);
        player->touchMove(id, to);
        player->runFrames(1);
        player->touchEnd(id, to);
    }
    ASSERT_EQ(page->i, 14);
    player->advanceTo(player->now() + 900);
    ASSERT_EQ(count("trace fleche blanche"), 1);
    // Through the stars' whole play, a touch on either toy still left finds
    // the toy, though the glow of the second star spreads over the glasses
    // on the wardrobe.
    bool covered = false;
    for (int frame = 0; frame < 30; ++frame) {
        for (const char* name : {"lunetteBleu", "bouleJaune"}) {
            const rt::Point at = object(name).getBounds(nullptr).centre();
            EXPECT_EQ(player->hitTest(at), &object(name)) << name << " on frame " << frame;
            covered = covered || object("starWin2").getBounds(nullptr).contains(at);
        }
        player->runFrames(1);
    }
    EXPECT_TRUE(covered);
    // The arrow rests on Fumbo for good; a touch there still reaches him.
    const rt::Point arrow = object("next_arrow_indication").getBounds(nullptr).centre();
    EXPECT_EQ(player->hitTest(arrow), &object("ACTfumbo2Page01"));
}

}  // namespace

namespace {

// A toy let go under a paging button or mostly off the stage comes back
// within reach, whole: a tap on it then finds the toy and turns no page. A
// toy let go in the open stays where it was let go.
TEST_F(SortingToys, AToyLetGoOutOfReachComesBack) {
    const rt::Rect next = object("nextBtn").getBounds(nullptr);
    const rt::Rect prev = object("prevBtn").getBounds(nullptr);
    const rt::Rect stage{0, 0, 1280, 800};
    const struct {
        const char* where;
        rt::Point to;  // where the finger lets go
        bool moves;
    } drops[] = {
        {"on the next button", next.centre(), true},
        {"on the previous button", prev.centre(), true},
        {"past the right edge", {1275, 300}, true},
        {"past the bottom edge", {640, 798}, true},
        {"in the open", {640, 400}, false},
    };
    for (const auto& d : drops) {
        SCOPED_TRACE(d.where);
        rt::DisplayObject& t = object("voitureBleu");
        const int id = ++touch;
        const rt::Point from = t.getBounds(nullptr).centre();
        player->touchBegin(id, from);
        player->touchMove(id, d.to);
        player->runFrames(1);
        const rt::Rect held = t.getBounds(nullptr);
        player->touchEnd(id, d.to);
        player->runFrames(1);
        const rt::Rect box = t.getBounds(nullptr);
        // Let go at its own size: where the finger left its middle.
        const rt::Point dropped = held.centre();
        if (!d.moves) {
            EXPECT_NEAR(box.centre().x, dropped.x, 1);
            EXPECT_NEAR(box.centre().y, dropped.y, 1);
            continue;
        }
        EXPECT_GE(box.left(), stage.left() - 0.5);
        EXPECT_LE(box.right(), stage.right() + 0.5);
        EXPECT_GE(box.top(), stage.top() - 0.5);
        EXPECT_LE(box.bottom(), stage.bottom() + 0.5);
        EXPECT_FALSE(box.intersects(next) && box.centre().y > next.top());
        EXPECT_FALSE(box.intersects(prev) && box.centre().y > prev.top());
        EXPECT_EQ(player->hitTest(box.centre()), &t);
        EXPECT_EQ(book_test::pageIn<page01_219>(*player, "histoire002Clip"), page);
    }
}

}  // namespace
