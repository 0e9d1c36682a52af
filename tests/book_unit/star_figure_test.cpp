// The star-figure game of story 4 pages 3 and 4 on the book's real artwork:
// both pages walked along their own path tables, touch by touch, where each
// lit star can really be touched and the outline follows the strokes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/player.h"
#include "shell/book.h"
#include "stories/story4/page03_616.h"
#include "stories/story4/page06_648.h"
#include "tests/book_unit/book_fixture.h"

namespace {

struct FigurePage {
    const char* name;
    int nexts;  // next-button taps from the story's first page
    const StarFigure& figure;
};

const FigurePage kPages[] = {
    {"saucepan, page 3", 2, page03_616::kFigure},
    {"heart, page 4", 3, page06_648::kFigure},
};

class StarFigures : public book_test::BookFixture,
                    public ::testing::WithParamInterface<FigurePage> {
  protected:
    StarFigures() : BookFixture(true) {}
    void SetUp() override {
        open();
        if (HasFatalFailure()) return;
        turnTo(4, GetParam().nexts);
    }

    rt::MovieClip& sky() { return dynamic_cast<rt::MovieClip&>(object(GetParam().figure.sky)); }
    // The lit stars of the sky, by name.
    std::vector<std::string> lit() {
        std::vector<std::string> names;
        for (const char* s : GetParam().figure.stars)
            if (sky().child<rt::DisplayObject>(s)->visible()) names.push_back(s);
        return names;
    }
    int outlineFrame() {
        return dynamic_cast<rt::MovieClip&>(object(GetParam().figure.outline)).currentFrame();
    }
};

// Before every touch exactly the path's next star is lit, nothing lies over
// it to take the touch, and touching it draws the strokes the table gives;
// after the twelfth touch no star is lit and the outline is whole.
TEST_P(StarFigures, ThePathLightsOneStarAtATimeAndDrawsTheOutline) {
    const StarFigure& figure = GetParam().figure;
    int strokes = 0;
    for (const StarTouch& t : figure.path) {
        SCOPED_TRACE(t.star);
        ASSERT_EQ(lit(), std::vector<std::string>{t.star});
        auto star = sky().child<rt::DisplayObject>(t.star);
        const rt::Point centre = star->localToGlobal({0, 0});
        ASSERT_EQ(player->hitTest(centre), star.get()) << "something lies over the lit star";
        tap(centre);
        if (t.stroke) ++strokes;
        EXPECT_EQ(outlineFrame(), 1 + strokes);
    }
    EXPECT_TRUE(lit().empty());
    EXPECT_EQ(outlineFrame(), 12);
}

INSTANTIATE_TEST_SUITE_P(Story4, StarFigures, ::testing::ValuesIn(kPages));

}  // namespace
