// The display tree: properties, colour and filters, masks, bounds and
// coordinate conversion, and the container operations.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/test_support.h"

namespace {

using rt_test::boxClip;
using rt_test::boxShape;
using rt_test::childNames;
using rt_test::Harness;

// The defaults are read before anything is set. The fractions used are exact in binary, so plain
// equality holds without a tolerance.
TEST(Display, PropertiesReadBackAsSet) {
    Harness h;
    auto clip = std::make_shared<rt::MovieClip>(h.player);
    EXPECT_EQ(clip->x(), 0);
    EXPECT_EQ(clip->scaleX(), 1);
    EXPECT_EQ(clip->alpha(), 1);
    EXPECT_TRUE(clip->visible());

    clip->setName("hero");
    clip->setPosition({12.5, -7});
    clip->setScaleX(2);
    clip->setScaleY(0.5);
    clip->setAlpha(0.25);
    clip->setVisible(false);
    EXPECT_EQ(clip->name(), "hero");
    EXPECT_EQ(clip->x(), 12.5);
    EXPECT_EQ(clip->y(), -7);
    EXPECT_EQ(clip->scaleX(), 2);
    EXPECT_EQ(clip->scaleY(), 0.5);
    EXPECT_EQ(clip->alpha(), 0.25);
    EXPECT_FALSE(clip->visible());
    // One call sets both axes, replacing the separate 2 and 0.5 from above.
    clip->setScale(3);
    EXPECT_EQ(clip->scaleX(), 3);
    EXPECT_EQ(clip->scaleY(), 3);
}

// The angle read back lies above -180 and up to 180 inclusive, so -180 reads as 180. Whole turns
// are dropped: 270 - 360 = -90, and 725 - 2 * 360 = 5.
TEST(Display, RotationIsKeptWithinAHalfTurnEitherWay) {
    Harness h;
    auto clip = std::make_shared<rt::MovieClip>(h.player);
    const struct {
        double set, read;
    } cases[] = {{0, 0},     {90, 90},   {180, 180}, {-180, 180}, {270, -90},
                 {-270, 90}, {540, 180}, {360, 0},   {-45, -45},  {725, 5}};
    for (const auto& c : cases) {
        // The one clip serves all cases, so this also shows that setting replaces the earlier
        // angle instead of adding to it.
        clip->setRotation(c.set);
        EXPECT_NEAR(clip->rotation(), c.read, 1e-9) << "set " << c.set;
    }
}

TEST(Display, SetColorMakesOneFlatColourReadBackFromTheOffsets) {
    for (std::uint32_t rgb : {0x000000u, 0xffffffu, 0xff8000u, 0x12ab34u, 0x0000feu}) {
        SCOPED_TRACE(rgb);
        rt::ColorTransform ct;
        ct.alphaMultiplier = 0.5;
        // Zero multipliers wipe out the artwork's own colour and the offsets supply the new one:
        // 0xff8000 becomes offsets 255, 128 and 0.
        ct.setColor(rgb);
        EXPECT_EQ(ct.color(), rgb);
        EXPECT_EQ(ct.redMultiplier, 0);
        EXPECT_EQ(ct.greenMultiplier, 0);
        EXPECT_EQ(ct.blueMultiplier, 0);
        EXPECT_EQ(ct.alphaMultiplier, 0.5);  // transparency is not a colour
        EXPECT_EQ(ct.redOffset, (rgb >> 16) & 0xff);
        EXPECT_EQ(ct.greenOffset, (rgb >> 8) & 0xff);
        EXPECT_EQ(ct.blueOffset, rgb & 0xff);
    }
    // Offsets beyond a channel's range pack as its nearest end; fractions round.
    rt::ColorTransform odd;
    // 300 is held at 255 (ff), -20 at 0 (00), and 127.6 rounds to 128 (80), which together pack as
    // ff0080.
    odd.redOffset = 300;
    odd.greenOffset = -20;
    odd.blueOffset = 127.6;
    EXPECT_EQ(odd.color(), 0xff0080u);

    Harness h;
    auto clip = std::make_shared<rt::MovieClip>(h.player);
    EXPECT_TRUE(clip->colorTransform().isIdentity());
    rt::ColorTransform tint;
    tint.setColor(0x336699);
    clip->setColorTransform(tint);
    EXPECT_EQ(clip->colorTransform(), tint);
    EXPECT_EQ(clip->colorTransform().color(), 0x336699u);
}

TEST(Display, DropShadowFiltersAndTheEmptyList) {
    Harness h;
    auto clip = std::make_shared<rt::MovieClip>(h.player);
    EXPECT_TRUE(clip->filters().empty());
    rt::DropShadowFilter soft;
    soft.distance = 6;
    soft.angle = 90;
    soft.color = 0x112233;
    soft.alpha = 0.4;
    soft.blurX = soft.blurY = 8;
    rt::DropShadowFilter hard;
    hard.blurX = hard.blurY = 0;
    // Setting filters replaces the whole list and keeps its order. The two filters differ in their
    // values, so a swapped pair would show below.
    clip->setFilters({soft, hard});
    // Fatal on failure, since the next lines index into the list.
    ASSERT_EQ(clip->filters().size(), 2u);
    EXPECT_EQ(clip->filters()[0], soft);
    EXPECT_EQ(clip->filters()[1], hard);
    clip->setFilters({});
    EXPECT_TRUE(clip->filters().empty());
}

// The masked clip does not keep its mask alive, and the mask knows while it is in use. Whoever
// sets a mask must therefore hold it elsewhere, for instance as a child in the display tree.
TEST(Display, MaskIsSetClearedAndDoesNotOutliveItsObject) {
    Harness h;
    auto clip = boxClip(h.player, "lit", {0, 0, 100, 100});
    auto spot = boxShape(h.player, "spot", {0, 0, 50, 50});
    EXPECT_EQ(clip->mask(), nullptr);
    EXPECT_FALSE(spot->usedAsMask());
    clip->setMask(spot);
    EXPECT_EQ(clip->mask(), spot);
    EXPECT_TRUE(spot->usedAsMask());
    clip->setMask(nullptr);
    EXPECT_EQ(clip->mask(), nullptr);
    clip->setMask(spot);
    // This drops the last owner of the shape, so the clip's mask reads as null again although
    // nobody cleared it.
    spot.reset();
    EXPECT_EQ(clip->mask(), nullptr);
}

// stage
//   outer (100, 50) scale 2
//     box (5, 5): rect (0, 0, 10, 20)
//     hidden (0, 0): rect (20, 0, 5, 5), not visible
//   turned (200, 0) rotated 90 degrees
class BoundsTest : public ::testing::Test {
  protected:
    // Both containers sit directly on the stage. A point in outer lands at (100 + 2x, 50 + 2y), so
    // the box at (5, 5) begins at (110, 60) on the stage.
    void SetUp() override {
        outer->setPosition({100, 50});
        outer->setScale(2);
        box->setPosition({5, 5});
        hidden->setVisible(false);
        outer->addChild(box);
        outer->addChild(hidden);
        turned->setPosition({200, 0});
        turned->setRotation(90);
        h.player.stage().addChild(outer);
        h.player.stage().addChild(turned);
    }
    // Must stay the first member: the initialisers below it use its player, and members are built
    // in the order of their declaration.
    Harness h;
    std::shared_ptr<rt::MovieClip> outer = std::make_shared<rt::MovieClip>(h.player);
    std::shared_ptr<rt::Shape> box = boxShape(h.player, "box", {0, 0, 10, 20});
    std::shared_ptr<rt::Shape> hidden = boxShape(h.player, "hidden", {20, 0, 5, 5});
    std::shared_ptr<rt::MovieClip> turned = std::make_shared<rt::MovieClip>(h.player);
};

TEST_F(BoundsTest, BoundsInTheCoordinatesOfAnyObject) {
    // A null space means stage coordinates. For the turned sibling a stage point (X, Y) reads as
    // (Y, 200 - X): the box covers X 110 to 130 and Y 60 to 100, which becomes x 60 to 100 and y
    // 70 to 90, so width and height change places. An invisible child still counts towards its
    // parent's bounds.
    const struct {
        const char* what;
        const rt::DisplayObject* of;
        const rt::DisplayObject* space;
        rt::Rect expect;
    } cases[] = {
        {"box on the stage", box.get(), nullptr, {110, 60, 20, 40}},
        {"box in the stage object", box.get(), &h.player.stage(), {110, 60, 20, 40}},
        {"box in its parent", box.get(), outer.get(), {5, 5, 10, 20}},
        {"box in itself", box.get(), box.get(), {0, 0, 10, 20}},
        {"box in a turned sibling", box.get(), turned.get(), {60, 70, 40, 20}},
        // outer holds the hidden child too: (5, 0)-(25, 25) in its own coordinates
        {"outer in itself", outer.get(), outer.get(), {5, 0, 20, 25}},
        {"outer on the stage", outer.get(), nullptr, {110, 50, 40, 50}},
        {"outer in its child", outer.get(), box.get(), {0, -5, 20, 25}},
        {"outer in a turned sibling", outer.get(), turned.get(), {50, 50, 50, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_RECT_NEAR(c.of->getBounds(c.space), c.expect.x, c.expect.y, c.expect.width,
                         c.expect.height);
    }
}

TEST_F(BoundsTest, LocalAndGlobalThroughScaledAndRotatedParents) {
    // turned (200, 0) rotated 90 > child (10, 0) scale 2.
    auto child = std::make_shared<rt::MovieClip>(h.player);
    // The child's own step gives (2x + 10, 2y), and the quarter turn then takes this to (200 - 2y,
    // 2x + 10) on the stage. Local (-5, 3) thus lands at (194, 0).
    child->setPosition({10, 0});
    child->setScale(2);
    turned->addChild(child);
    const struct {
        rt::Point local, global;
    } cases[] = {
        {{0, 0}, {200, 10}},
        {{1, 0}, {200, 12}},  // x runs down the screen
        {{0, 1}, {198, 10}},  // y runs right to left
        {{-5, 3}, {194, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "local " << c.local.x << "," << c.local.y);
        // Each pair is checked in both directions, so the two conversions must undo each other. A
        // tolerance is needed because the sine and cosine of a quarter turn are not exact.
        EXPECT_POINT_NEAR(child->localToGlobal(c.local), c.global.x, c.global.y);
        EXPECT_POINT_NEAR(child->globalToLocal(c.global), c.local.x, c.local.y);
    }
    // Moving the parent moves what a child point is on the stage.
    turned->setPosition({0, 0});
    // The child itself was not touched. Only its parent's 200 has gone, so x falls from 200 to 0,
    // and a position remembered from before the move would fail here.
    EXPECT_POINT_NEAR(child->localToGlobal({1, 0}), 0, 12);
    EXPECT_POINT_NEAR(outer->localToGlobal({5, 5}), 110, 60);
    EXPECT_POINT_NEAR(outer->globalToLocal({110, 60}), 5, 5);
}

// Four named children a, b, c, d of one container.
struct Family {
    // After the constructor the container is the only owner of its children, which the removal
    // test relies on to see one destroyed.
    explicit Family(rt::Player& p) : parent(std::make_shared<rt::MovieClip>(p)) {
        for (const char* n : {"a", "b", "c", "d"}) {
            auto kid = std::make_shared<rt::MovieClip>(p);
            kid->setName(n);
            parent->addChild(kid);
        }
    }
    // The name must be that of a present child: a search that finds none gives null, which is
    // dereferenced here.
    rt::DisplayObject& kid(const std::string& n) { return *parent->getChildByName(n); }
    std::shared_ptr<rt::MovieClip> parent;
};

// The index is the child's final place, counted with the child itself already taken out: b to 2
// gives a,c,b,d. With four children the highest place is 3, so 4 and 99 do the same, and negative
// numbers mean 0.
TEST(Container, SetChildIndexClampsSoPastTheEndRaisesToTheTop) {
    Harness h;
    const struct {
        const char* child;
        int index;
        const char* order;
    } cases[] = {
        {"a", 99, "b,c,d,a"}, {"a", 3, "b,c,d,a"}, {"a", 4, "b,c,d,a"}, {"d", 0, "d,a,b,c"},
        {"d", -4, "d,a,b,c"}, {"b", 2, "a,c,b,d"}, {"c", 2, "a,b,c,d"}, {"c", 1, "a,c,b,d"},
    };
    for (const auto& c : cases) {
        // A fresh family for each case, since a move would change the order the next case starts
        // from.
        Family f(h.player);
        f.parent->setChildIndex(f.kid(c.child), c.index);
        EXPECT_EQ(childNames(*f.parent), c.order) << c.child << " to " << c.index;
        EXPECT_EQ(f.parent->numChildren(), 4);
    }
}

// A newcomer can go in at 0 up to the number of children, so here 4 is a real place behind d and
// not a clamped one. The child's parent and its reported index must agree with the order.
TEST(Container, AddChildAtClampsItsIndex) {
    Harness h;
    const struct {
        int index;
        const char* order;
        int at;
    } cases[] = {{0, "x,a,b,c,d", 0},
                 {1, "a,x,b,c,d", 1},
                 {4, "a,b,c,d,x", 4},
                 {99, "a,b,c,d,x", 4},
                 {-3, "x,a,b,c,d", 0}};
    for (const auto& c : cases) {
        Family f(h.player);
        auto x = std::make_shared<rt::MovieClip>(h.player);
        x->setName("x");
        f.parent->addChildAt(x, c.index);
        EXPECT_EQ(childNames(*f.parent), c.order) << "at " << c.index;
        EXPECT_EQ(x->parent(), f.parent.get());
        EXPECT_EQ(f.parent->getChildIndex(*x), c.at);
    }
}

TEST(Container, FindRemoveAndCount) {
    Harness h;
    Family f(h.player);
    EXPECT_EQ(f.parent->numChildren(), 4);
    EXPECT_EQ(rt_test::nameOf(f.parent->getChildByName("c").get()), "c");
    EXPECT_EQ(f.parent->getChildByName("zz"), nullptr);
    EXPECT_EQ(rt_test::nameOf(f.parent->getChildAt(1).get()), "b");
    EXPECT_EQ(f.parent->getChildAt(4), nullptr);
    EXPECT_EQ(f.parent->getChildAt(-1), nullptr);

    // A weak pointer watches the child without owning it, so it can tell whether the container let
    // go.
    std::weak_ptr<rt::DisplayObject> b = f.parent->getChildByName("b");
    // The pointer from lock() keeps the child alive until the call is over and is released at the
    // end of the statement, in time for the next checks.
    f.parent->removeChild(*b.lock());
    EXPECT_EQ(childNames(*f.parent), "a,c,d");
    EXPECT_TRUE(b.expired()) << "the container held the last reference";

    auto stranger = std::make_shared<rt::MovieClip>(h.player);
    f.parent->removeChild(*stranger);  // not a child: nothing happens
    EXPECT_EQ(childNames(*f.parent), "a,c,d");

    // Held here so the child outlives its removal and can still be asked for its parent. With b
    // gone, index 1 is c.
    auto c = f.parent->getChildByName("c");
    f.parent->removeChildAt(1);
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_EQ(f.parent->getChildIndex(*c), -1);
    EXPECT_EQ(childNames(*f.parent), "a,d");
    f.parent->removeChildren();
    EXPECT_EQ(f.parent->numChildren(), 0);
}

TEST(Container, AddingAChildOfAnotherParentMovesIt) {
    Harness h;
    Family one(h.player);
    Family two(h.player);
    // Only the second family is on the stage, so the moved child's stage must change from null to
    // the player's stage.
    h.player.stage().addChild(two.parent);
    auto b = one.parent->getChildByName("b");
    EXPECT_EQ(b->stage(), nullptr);

    two.parent->addChildAt(b, 1);
    EXPECT_EQ(childNames(*one.parent), "a,c,d");
    // Names need not be unique: the newcomer stands at 1, in front of the family's own b, and
    // neither replaces the other.
    EXPECT_EQ(childNames(*two.parent), "a,b,b,c,d");
    EXPECT_EQ(b->parent(), two.parent.get());
    EXPECT_EQ(b->stage(), &h.player.stage());

    // Adding a child again to its own parent raises it to the top.
    two.parent->addChild(b);
    // The child at 1 went to the top, leaving the family's own b behind a. The count stays at
    // five, so nothing was added twice.
    EXPECT_EQ(childNames(*two.parent), "a,b,c,d,b");
    EXPECT_EQ(two.parent->getChildIndex(*b), 4);

    // A container cannot become its own descendant.
    auto kid = two.parent->getChildByName("a");
    auto grandchild = std::make_shared<rt::MovieClip>(h.player);
    std::static_pointer_cast<rt::MovieClip>(kid)->addChild(grandchild);
    // two.parent is the grandparent of this clip, so adding it would close a loop. The request is
    // ignored and both sides stay as they were, as the next two checks show.
    grandchild->asContainer()->addChild(two.parent);
    EXPECT_EQ(two.parent->parent(), &h.player.stage());
    EXPECT_EQ(grandchild->numChildren(), 0);
    // contains looks below the direct children too: the grandchild is two levels down.
    EXPECT_TRUE(two.parent->contains(*grandchild));
    EXPECT_FALSE(one.parent->contains(*grandchild));
}

}  // namespace
