// The renderer against small scenes built in code, checked by their pixels:
// exact-fit stretching, tints, opacity and stacking, masks, drop shadows,
// text in the book's eight languages, the raster cache, the warm-up,
// drawing hit tests, pictures copied one pixel to a pixel, composing only
// what changed and the disk cache.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "render/blend_row.h"
#include "render/blit.h"
#include "render/coverage.h"
#include "render/disk_cache.h"
#include "render/pack.h"
#include "render/parallel.h"
#include "render/pictures.h"
#include "render/raster.h"
#include "render/renderer.h"
#include "render/sample_row.h"
#include "render/snapshot.h"
#include "render/source_art.h"
#include "render/svg_layers.h"
#include "render/warmup.h"
#include "runtime/files.h"
#include "runtime/player.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kWhite = 0xffffff;

int channel(std::uint32_t rgb, int shift) {
    return int((rgb >> shift) & 0xff);
}

// Within tol of each channel.
::testing::AssertionResult near(std::uint32_t got, std::uint32_t want, int tol = 3) {
    for (int sh : {16, 8, 0})
        if (std::abs(channel(got, sh) - channel(want, sh)) > tol)
            return ::testing::AssertionFailure()
                   << "pixel " << std::hex << got << " is not near " << want;
    return ::testing::AssertionSuccess();
}

int luminance(std::uint32_t rgb) {
    return (channel(rgb, 16) + channel(rgb, 8) + channel(rgb, 0)) / 3;
}

// A player on an empty timeline, for scenes made in code on its root.
class Scene {
  public:
    explicit Scene(int w = 320, int h = 200, std::uint32_t background = kWhite,
                   std::shared_ptr<rt::Library> lib = nullptr) {
        if (!lib) {
            lib = std::make_shared<rt::Library>();
            auto main = std::make_shared<rt::SymbolDef>();
            main->name = "Main";
            main->stops = {1};
            lib->symbols["Main"] = main;
        }
        lib->root = "Main";
        lib->stage = {w, h, 30, background};
        library = lib;
        player = std::make_unique<rt::Player>(library, rt::ClassRegistry{}, rt::PlayerOptions{});
        player->start();
        cache = std::make_shared<render::RasterCache>();
    }

    rt::MovieClip& root() { return *player->root(); }

    template <class T, class... A>
    std::shared_ptr<T> add(rt::Container& parent, A&&... args) {
        auto obj = std::make_shared<T>(*player, std::forward<A>(args)...);
        parent.addChild(obj);
        return obj;
    }

    std::shared_ptr<rt::Shape> rect(rt::Container& parent, rt::Rect r, std::uint32_t color,
                                    double alpha = 1) {
        auto s = add<rt::Shape>(parent);
        s->beginFill(color, alpha);
        s->drawRect(r.x, r.y, r.width, r.height);
        s->endFill();
        return s;
    }

    // Draws one frame at w x h (the stage's size when 0).
    render::Snapshot& draw(int w = 0, int h = 0) {
        const int ow = w ? w : player->stage().stageWidth();
        const int oh = h ? h : player->stage().stageHeight();
        if (!snap || snap->width() != ow || snap->height() != oh) {
            snap = std::make_unique<render::Snapshot>(ow, oh, cache);
            if (rasterThreads) snap->renderer().setRasterThreads(rasterThreads);
        }
        EXPECT_TRUE(snap->ok());
        snap->draw(player->stage());
        return *snap;
    }

    std::shared_ptr<const rt::Library> library;
    std::unique_ptr<rt::Player> player;
    unsigned rasterThreads = 0;  // threads drawing what a frame lacks (0: the renderer's choice)
    std::shared_ptr<render::RasterCache> cache;
    std::unique_ptr<render::Snapshot> snap;
};

// A folder of small SVG drawings for one test.
class Drawings {
  public:
    Drawings() : dir_(fs::temp_directory_path() / ("fumbo_render_" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
    }
    ~Drawings() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::shared_ptr<const rt::DrawingAsset> svg(const std::string& name, double w, double h,
                                                const std::string& body) {
        const fs::path file = dir_ / name;
        std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w
                            << "\" height=\"" << h << "\" viewBox=\"0 0 " << w << ' ' << h << "\">"
                            << body << "</svg>";
        return std::make_shared<const rt::DrawingAsset>(
            rt::DrawingAsset{name, file.string(), w, h, nullptr});
    }

    // A drawing filled whole with one colour.
    std::shared_ptr<const rt::DrawingAsset> filled(const std::string& name, int w, int h,
                                                   const std::string& fill) {
        return svg(name, w, h,
                   "<rect width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) +
                       "\" fill=\"" + fill + "\"/>");
    }

  private:
    fs::path dir_;
};

TEST(RenderTest, ExactFitStretchesTheStageInBothDirections) {
    Scene scene(320, 200, 0xfff8e7);
    scene.rect(scene.root(), {160, 100, 160, 100}, 0xff0000);  // bottom-right quarter
    // Twice as wide and half as high as the stage: no letterbox, no crop.
    auto& out = scene.draw(640, 100);
    EXPECT_TRUE(near(out.pixel(5, 5), 0xfff8e7));
    EXPECT_TRUE(near(out.pixel(630, 95), 0xff0000));
    EXPECT_TRUE(near(out.pixel(325, 52), 0xff0000));
    EXPECT_TRUE(near(out.pixel(315, 52), 0xfff8e7));
    EXPECT_TRUE(near(out.pixel(400, 47), 0xfff8e7));
    EXPECT_TRUE(near(out.pixel(639, 99), 0xff0000));
}

TEST(RenderTest, TintOpacityRotationAndStackingOrder) {
    Drawings files;
    Scene scene(320, 200, 0x000000);
    auto asset = files.filled("red.svg", 40, 40, "#ff0000");

    auto tinted = scene.add<rt::MovieClip>(scene.root());
    scene.add<rt::Drawing>(*tinted, asset);
    tinted->setPosition({10, 10});
    rt::ColorTransform blue;
    blue.setColor(0x0000ff);
    tinted->setColorTransform(blue);  // the flat colour of a colour zone

    auto plain = scene.add<rt::Drawing>(scene.root(), asset);
    plain->setPosition({60, 10});

    auto half = scene.rect(scene.root(), {110, 10, 40, 40}, 0xffffff);
    half->setAlpha(0.5);

    // Two overlapping squares: the later child is on top until reordered.
    auto below = scene.rect(scene.root(), {160, 10, 40, 40}, 0x00ff00);
    auto above = scene.rect(scene.root(), {180, 10, 40, 40}, 0x0000ff);

    // A 100 x 10 bar turned a quarter turn about its origin at (260, 10).
    auto bar = scene.rect(scene.root(), {0, 0, 100, 10}, 0xffff00);
    bar->setPosition({260, 10});
    bar->setRotation(90);

    auto hidden = scene.rect(scene.root(), {10, 150, 40, 40}, 0xffffff);
    hidden->setVisible(false);

    auto& out = scene.draw();
    EXPECT_TRUE(near(out.pixel(30, 30), 0x0000ff));
    EXPECT_TRUE(near(out.pixel(80, 30), 0xff0000));
    EXPECT_TRUE(near(out.pixel(130, 30), 0x808080, 4));
    EXPECT_TRUE(near(out.pixel(190, 30), 0x0000ff));
    EXPECT_TRUE(near(out.pixel(170, 30), 0x00ff00));
    EXPECT_TRUE(near(out.pixel(255, 60), 0xffff00));  // below its origin, left of it
    EXPECT_TRUE(near(out.pixel(300, 5), 0x000000));   // where it lay before turning
    EXPECT_TRUE(near(out.pixel(30, 170), 0x000000));

    scene.root().setChildIndex(*below, scene.root().numChildren());
    tinted->setColorTransform({});
    auto& again = scene.draw();
    EXPECT_TRUE(near(again.pixel(190, 30), 0x00ff00));
    EXPECT_TRUE(near(again.pixel(30, 30), 0xff0000));
}

// Every pixel of the output, counted by a predicate.
template <class F>
int countPixels(render::Snapshot& out, F&& pred) {
    int n = 0;
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) n += pred(out.pixel(x, y)) ? 1 : 0;
    return n;
}

TEST(RenderTest, ShapeMaskRevealsOnlyWhereCirclesArePainted) {
    Scene scene;
    auto door = scene.add<rt::MovieClip>(scene.root());
    scene.rect(*door, {0, 0, 320, 200}, 0x00ff00);
    auto rub = scene.add<rt::Shape>(scene.root());
    rub->beginFill(0xff0000);  // a mask's own colour is never seen
    rub->drawCircle(50, 50, 20);
    door->setMask(rub);

    auto& out = scene.draw();
    EXPECT_TRUE(near(out.pixel(50, 50), 0x00ff00));
    EXPECT_TRUE(near(out.pixel(150, 100), kWhite));
    EXPECT_TRUE(near(out.pixel(50, 75), kWhite));
    auto reddish = [](std::uint32_t p) { return channel(p, 16) > 128 && channel(p, 8) < 100; };
    EXPECT_EQ(countPixels(out, reddish), 0);

    // One more circle: only it is painted into the mask; the door is not
    // composed again.
    rub->drawCircle(150, 100, 20);
    auto& more = scene.draw();
    EXPECT_TRUE(near(more.pixel(150, 100), 0x00ff00));
    EXPECT_TRUE(near(more.pixel(50, 50), 0x00ff00));
    EXPECT_TRUE(near(more.pixel(250, 150), kWhite));
    EXPECT_EQ(scene.snap->renderer().stats().maskUpdates, 1);
    EXPECT_EQ(scene.snap->renderer().stats().composites, 0);
    EXPECT_EQ(scene.snap->renderer().stats().rasterised, 0);

    // Nothing new: nothing is painted.
    scene.draw();
    EXPECT_EQ(scene.snap->renderer().stats().maskUpdates, 0);

    // Cleared and drawn again elsewhere: the earlier circles are gone.
    rub->clear();
    rub->beginFill(0xff0000);
    rub->drawCircle(250, 150, 20);
    auto& fresh = scene.draw();
    EXPECT_TRUE(near(fresh.pixel(50, 50), kWhite));
    EXPECT_TRUE(near(fresh.pixel(150, 100), kWhite));
    EXPECT_TRUE(near(fresh.pixel(250, 150), 0x00ff00));

    // The door's content changes under the same mask.
    door->setColorTransform([] {
        rt::ColorTransform ct;
        ct.setColor(0x0000ff);
        return ct;
    }());
    EXPECT_TRUE(near(scene.draw().pixel(250, 150), 0x0000ff));

    // The mask moves with its own transform.
    rub->setX(-200);
    auto& moved = scene.draw();
    EXPECT_TRUE(near(moved.pixel(50, 150), 0x0000ff));
    EXPECT_TRUE(near(moved.pixel(250, 150), kWhite));
}

TEST(RenderTest, AnyObjectMasksByItsRasterisedAlpha) {
    Drawings files;
    Scene scene;
    auto disc =
        files.svg("disc.svg", 100, 100, "<circle cx=\"50\" cy=\"50\" r=\"50\" fill=\"#000\"/>");
    auto picture = scene.add<rt::MovieClip>(scene.root());
    scene.rect(*picture, {0, 0, 320, 200}, 0x0000ff);
    auto window = scene.add<rt::MovieClip>(scene.root());
    scene.add<rt::Drawing>(*window, disc);
    window->setPosition({100, 50});
    picture->setMask(window);

    auto& out = scene.draw();
    EXPECT_TRUE(near(out.pixel(150, 100), 0x0000ff));  // the disc's centre
    EXPECT_TRUE(near(out.pixel(103, 53), kWhite));     // its box's corner, unpainted
    EXPECT_TRUE(near(out.pixel(20, 20), kWhite));
    EXPECT_EQ(countPixels(out, [](std::uint32_t p) { return luminance(p) < 30; }), 0);

    window->setX(0);
    auto& moved = scene.draw();
    EXPECT_TRUE(near(moved.pixel(50, 100), 0x0000ff));
    EXPECT_TRUE(near(moved.pixel(150, 100), kWhite));
}

// A masked picture is drawn with the frame's other missing pictures; under a
// shape mask with nothing painted yet it shows nothing, so it is left to be
// drawn ahead (or with the frame that first shows it).
TEST(RenderTest, MaskedPicturesAreDrawnWhenTheMaskShowsThem) {
    Drawings files;
    auto floor = files.filled("floor.svg", 320, 200, "#852");
    auto clean = files.filled("clean.svg", 320, 200, "#0cf");
    auto frame = files.filled("frame.svg", 320, 200, "#3a3");
    for (unsigned threads : {1u, 4u})
        for (bool taken : {true, false}) {
            SCOPED_TRACE(std::to_string(threads) + (taken ? " threads, drawn ahead" : " threads"));
            Scene scene(320, 200, kWhite);
            scene.rasterThreads = threads;
            scene.add<rt::Drawing>(scene.root(), floor);
            auto shine = scene.add<rt::MovieClip>(scene.root());
            scene.add<rt::Drawing>(*shine, clean);
            auto rub = scene.add<rt::Shape>(scene.root());
            shine->setMask(rub);
            auto& out = scene.draw();
            auto& renderer = scene.snap->renderer();
            EXPECT_EQ(renderer.stats().rasterised, 1);  // the floor alone
            EXPECT_TRUE(near(out.pixel(50, 50), 0x885522));
            auto looks = renderer.takeHidden();
            ASSERT_EQ(looks.size(), 1u);
            EXPECT_EQ(looks.front().second.drawing, clean);
            if (taken) {
                render::Warmer warmer(scene.cache);
                std::vector<render::Warmer::Job> jobs;
                for (auto& [key, look] : looks) jobs.push_back({key, look});
                warmer.submit(std::move(jobs));
                warmer.waitIdle();
            }
            rub->beginFill(0);
            rub->drawCircle(50, 50, 20);
            rub->endFill();
            scene.draw();
            EXPECT_EQ(renderer.stats().rasterised, taken ? 0 : 1);
            EXPECT_TRUE(near(out.pixel(50, 50), 0x00ccff));
            EXPECT_TRUE(near(out.pixel(150, 100), 0x885522));
        }

    // Drawn in one batch with a picture beside it, for the same first frame,
    // the mask painted from the start.
    Scene scene(320, 200, kWhite);
    scene.rasterThreads = 4;
    scene.add<rt::Drawing>(scene.root(), floor);
    auto shine = scene.add<rt::MovieClip>(scene.root());
    scene.add<rt::Drawing>(*shine, clean);
    auto rub = scene.add<rt::Shape>(scene.root());
    rub->beginFill(0);
    rub->drawCircle(50, 50, 20);
    rub->endFill();
    shine->setMask(rub);
    auto border = scene.add<rt::Drawing>(scene.root(), frame);
    border->setScaleX(0.25);
    border->setX(240);
    auto& out = scene.draw();
    EXPECT_EQ(scene.snap->renderer().stats().rasterised, 3);
    EXPECT_TRUE(scene.snap->renderer().takeHidden().empty());
    EXPECT_TRUE(near(out.pixel(50, 50), 0x00ccff));
    EXPECT_TRUE(near(out.pixel(150, 100), 0x885522));
    EXPECT_TRUE(near(out.pixel(300, 100), 0x33aa33));
    scene.draw();
    EXPECT_EQ(scene.snap->renderer().stats().rasterised, 0);
}

TEST(RenderTest, DropShadowFallsBelowRight) {
    Scene scene;
    auto card = scene.rect(scene.root(), {100, 50, 100, 100}, 0xffffff);
    rt::DropShadowFilter f;
    f.distance = 8;
    f.angle = 45;
    f.color = 0x000000;
    f.alpha = 1;
    f.blurX = f.blurY = 2;
    card->setFilters({f});

    auto& out = scene.draw();
    EXPECT_TRUE(near(out.pixel(150, 100), kWhite));  // the card itself
    EXPECT_LT(luminance(out.pixel(203, 153)), 80);   // its shadow, below right
    EXPECT_LT(luminance(out.pixel(150, 154)), 80);
    EXPECT_TRUE(near(out.pixel(97, 47), kWhite));  // nothing above left
    EXPECT_TRUE(near(out.pixel(150, 45), kWhite));
}

TEST(RenderTest, TextInTheEightLanguagesIsDrawnWithoutMissingGlyphs) {
    struct Case {
        const char* lang;
        const char* text;
    };
    const Case cases[] = {
        {"fr", "Tire la corde, ça s'ouvre !"}, {"en", "Pull the rope!"},
        {"de", "Zieh am Seil, schön!"},        {"es", "¡Tira de la cuerda, niño!"},
        {"it", "Tira la corda, è così!"},      {"ja", "ロープをひっぱってね。"},
        {"ko", "밧줄을 당겨 보세요!"},         {"zh-CN", "拉一拉绳子吧！"},
    };
    Scene scene(640, 400);
    rt::TextFormat format;
    format.size = 26;
    format.color = 0x000000;
    int row = 0;
    for (const Case& c : cases) {
        auto t = scene.add<rt::TextField>(scene.root());
        t->setText(c.text);
        t->setLanguage(c.lang);
        t->setFormat(format);
        t->setSize(600, 44);
        t->setPosition({20, 4 + 48.0 * row++});
        EXPECT_EQ(render::unknownGlyphs(c.text, format, c.lang, 600), 0) << c.lang;
    }
    auto& out = scene.draw();
    for (int i = 0; i < row; ++i) {
        int ink = 0;
        for (int y = 4 + 48 * i; y < 48 + 48 * i; ++y)
            for (int x = 20; x < 620; ++x) ink += luminance(out.pixel(x, y)) < 100 ? 1 : 0;
        EXPECT_GT(ink, 150) << cases[i].lang;
    }
    // Nothing spills out of the text boxes.
    for (int x = 0; x < 640; x += 4) EXPECT_TRUE(near(out.pixel(x, 396), kWhite));
}

// The rightmost column with ink, in the text's own units.
double inkRight(const render::Raster& r) {
    for (int x = r.width - 1; x >= 0; --x)
        for (int y = 0; y < r.height; ++y)
            if ((r.pixels[std::size_t(y) * r.width + x] >> 24) > 128) return (x + 1) / r.scaleX;
    return 0;
}

TEST(RenderTest, TextWrapsAndSpacesAlikeAtEveryScale) {
    render::Look look;
    look.kind = render::Look::Kind::Text;
    look.text = "Histoire 1 — Le spectacle de magie. Page 1.";
    look.language = "fr";
    look.format.size = 40;
    look.format.color = 0x000000;
    look.width = 900;
    look.height = 60;
    const double plain = inkRight(render::rasterise(look));
    ASSERT_GT(plain, 600);  // one line, most of the box
    // A window stretched unevenly, a larger one, a smaller one.
    const std::pair<double, double> scales[] = {{0.75, 0.9}, {2, 2}, {0.5, 0.5}, {1.5, 1}};
    for (auto [sx, sy] : scales) {
        look.scaleX = sx;
        look.scaleY = sy;
        EXPECT_NEAR(inkRight(render::rasterise(look)), plain, 3) << sx << " x " << sy;
    }
}

TEST(RenderTest, EachTextIsShapedInTheFormsOfItsLanguage) {
    // The same character has different regional forms in Japanese and
    // simplified Chinese.
    rt::TextFormat format;
    format.size = 64;
    format.color = 0x000000;
    render::Look look;
    look.kind = render::Look::Kind::Text;
    look.text = "直骨";
    look.format = format;
    look.width = 160;
    look.height = 80;
    look.language = "ja";
    const render::Raster ja = render::rasterise(look);
    look.language = "zh-CN";
    const render::Raster zh = render::rasterise(look);
    ASSERT_EQ(ja.pixels.size(), zh.pixels.size());
    int differ = 0;
    for (std::size_t i = 0; i < ja.pixels.size(); ++i)
        differ += std::abs(int(ja.pixels[i] >> 24) - int(zh.pixels[i] >> 24)) > 64 ? 1 : 0;
    EXPECT_GT(differ, 40);
    EXPECT_NE(render::fontFamilies(format, "ja"), render::fontFamilies(format, "zh-CN"));
}

TEST(RenderTest, RastersAreDrawnOnceAndAgainOnlyWhenTheLookChanges) {
    Drawings files;
    Scene scene;
    auto asset =
        files.svg("star.svg", 60, 60, "<circle cx=\"30\" cy=\"30\" r=\"30\" fill=\"#fc0\"/>");
    auto piece = scene.add<rt::MovieClip>(scene.root());
    scene.add<rt::Drawing>(*piece, asset);
    auto label = scene.add<rt::TextField>(scene.root());
    label->setText("Bravo");
    auto dots = scene.add<rt::Shape>(scene.root());
    dots->beginFill(0x336699);
    dots->drawCircle(280, 150, 10);

    // The last frame's figures (of whichever output drew it).
    auto stats = [&] { return scene.snap->renderer().stats(); };
    scene.draw();
    EXPECT_EQ(stats().rasterised, 3);
    EXPECT_EQ(stats().objects, 3);

    // Drawn anew: leaves rasterised, and groups (here the shadowed clip)
    // composed.
    auto drawnAnew = [&] { return stats().rasterised + stats().composites; };
    struct Step {
        const char* what;
        std::function<void()> change;
        int drawn;
    };
    const Step steps[] = {
        {"nothing", [] {}, 0},
        {"moved and faded",
         [&] {
             piece->setPosition({100, 40});
             piece->setAlpha(0.4);
         },
         0},
        {"turned", [&] { piece->setRotation(30); }, 0},
        {"carried at 1.5", [&] { piece->setScale(1.5); }, 1},
        {"back to 1", [&] { piece->setScale(1); }, 0},
        {"tinted",
         [&] {
             rt::ColorTransform c;
             c.setColor(0x00ff00);
             piece->setColorTransform(c);
         },
         1},
        {"shadowed", [&] { piece->setFilters({rt::DropShadowFilter{}}); }, 1},
        {"shadowed, moved", [&] { piece->setX(120); }, 0},
        {"new text", [&] { label->setText("Super"); }, 1},
        {"text language", [&] { label->setLanguage("fr"); }, 1},
        {"shape grows", [&] { dots->drawCircle(300, 150, 10); }, 1},
    };
    for (const Step& s : steps) {
        s.change();
        scene.draw();
        EXPECT_EQ(drawnAnew(), s.drawn) << s.what;
        EXPECT_EQ(stats().objects, 3) << s.what;
    }

    // A larger window raises the scale bucket: every look anew, once.
    scene.draw(480, 300);
    EXPECT_EQ(stats().rasterised, 3);
    scene.draw(480, 300);
    EXPECT_EQ(stats().rasterised, 0);
    EXPECT_EQ(stats().composites, 0);

    // Shown at 0.55, it is drawn at exactly that scale; while it grows it
    // is drawn at a few rounded-up scales, not once a frame; held still
    // again, once more at its exact scale.
    piece->setFilters({});
    scene.draw();
    piece->setScale(0.55);
    scene.draw();
    scene.draw();
    scene.draw();
    scene.draw();
    int grown = 0;
    for (int f = 0; f <= 20; ++f) {
        piece->setScale(0.55 + 0.5 * f / 20);
        scene.draw();
        grown += drawnAnew();
    }
    EXPECT_LE(grown, 4);
    int settled = 0;
    for (int f = 0; f < 5; ++f) {
        scene.draw();
        settled += drawnAnew();
    }
    EXPECT_EQ(settled, 1);
    // Hidden, transparent and off-stage objects give no quad.
    piece->setVisible(false);
    label->setAlpha(0);
    dots->setX(1000);
    scene.draw(480, 300);
    EXPECT_EQ(stats().objects, 0);
}

// With stand-ins (the window, whose warm-up draws what frames leave for
// later), a picture that grows shows the look it had, scaled, until its
// next look is drawn, rather than waiting for it: but only a look that
// differs in scale alone, and not stretched by more than half again.
TEST(RenderTest, GrowingPicturesShowTheirLastLookTillTheNextIsDrawn) {
    Drawings files;
    Scene scene;
    auto piece = scene.add<rt::MovieClip>(scene.root());
    scene.add<rt::Drawing>(
        *piece,
        files.svg("dot.svg", 60, 60, "<circle cx=\"30\" cy=\"30\" r=\"30\" fill=\"#c03\"/>"));
    piece->setPosition({100, 60});
    scene.draw();
    render::Renderer& renderer = scene.snap->renderer();
    renderer.setStandIns(true);
    auto settle = [&] {
        for (int f = 0; f < 5; ++f) scene.draw();
        renderer.takeHidden();
    };
    auto pixel = [&](int x, int y) { return scene.snap->pixel(x, y); };
    settle();

    // Grown to 1.1: its look of scale 1 stretched, and the look of the
    // 1.25 bucket left for later.
    piece->setScale(1.1);
    scene.draw();
    EXPECT_EQ(renderer.stats().rasterised, 0);
    EXPECT_TRUE(near(pixel(100 + 62, 60 + 33), 0xcc0033));  // outside the old circle's 60 px
    auto later = renderer.takeHidden();
    ASSERT_EQ(later.size(), 1u);
    EXPECT_DOUBLE_EQ(later[0].second.scaleX, 1.25);
    // Drawn meanwhile (as the warm-up does), it is shown from the next frame.
    scene.cache->get(later[0].first, later[0].second);
    piece->setScale(1.15);
    scene.draw();
    EXPECT_EQ(renderer.stats().rasterised, 0);
    EXPECT_TRUE(renderer.takeHidden().empty());

    const struct {
        const char* what;
        std::function<void()> before;
        double scale;
    } drawnNow[] = {
        {"twice as large", [] {}, 2.3},
        {"faded into its pixels while it held still", [&] { piece->setAlpha(0.5); }, 2.6},
    };
    for (const auto& c : drawnNow) {
        SCOPED_TRACE(c.what);
        c.before();
        settle();
        piece->setScale(c.scale);
        scene.draw();
        EXPECT_EQ(renderer.stats().rasterised, 1);
        EXPECT_TRUE(renderer.takeHidden().empty());
    }
}

rt::Keyframe placedAt(int frame, double x, double y, double scale = 1) {
    rt::Keyframe k;
    k.frame = frame;
    k.x = x;
    k.y = y;
    k.scaleX = k.scaleY = scale;
    return k;
}

TEST(RenderTest, WarmedFrameIsShownWithoutRasterising) {
    Drawings files;
    auto asset =
        files.svg("sun.svg", 80, 80, "<circle cx=\"40\" cy=\"40\" r=\"40\" fill=\"#f90\"/>");
    auto lib = std::make_shared<rt::Library>();
    auto main = std::make_shared<rt::SymbolDef>();
    main->name = "Main";
    main->totalFrames = 2;
    main->stops = {1, 2};
    auto page = std::make_shared<rt::SymbolDef>();
    page->name = "Page";
    page->totalFrames = 1;
    page->stops = {1};
    {
        rt::Placement d;
        d.kind = rt::Placement::Kind::Drawing;
        d.drawing = asset;
        d.keys = {placedAt(1, 40, 30, 1.5)};
        rt::ColorTransform tint;
        tint.setColor(0x3366ff);
        d.color = tint;
        rt::Placement s;
        s.kind = rt::Placement::Kind::Shape;
        rt::Shape::Command circle;
        circle.kind = rt::Shape::Command::Kind::Circle;
        circle.box = {200.3, 100.7, 40.1, 40.1};
        circle.fill = 0x22aa22;
        s.shape = {circle};
        s.keys = {placedAt(1, 0, 0)};
        rt::Placement t;
        t.kind = rt::Placement::Kind::Text;
        t.text.literal = "Bonjour";
        t.text.lang = "fr";
        t.keys = {placedAt(1, 10, 150)};
        page->placements = {d, s, t};
    }
    rt::Placement p;
    p.kind = rt::Placement::Kind::Symbol;
    p.symbol = "Page";
    p.from = p.to = 2;
    p.keys = {placedAt(2, 0, 0)};
    main->placements = {p};
    lib->symbols = {{"Main", main}, {"Page", page}};
    Scene scene(320, 200, kWhite, lib);

    scene.draw();
    EXPECT_EQ(scene.snap->renderer().stats().objects, 0);

    render::Warmer warmer(scene.cache);
    warmer.warmAround(*scene.player, 320, 200);  // frame 2 is next to frame 1
    warmer.waitIdle();
    EXPECT_EQ(scene.cache->count(), 3u);
    warmer.warmAround(*scene.player, 320, 200);  // already warmed: nothing queued
    EXPECT_EQ(warmer.pending(), 0u);

    scene.root().gotoAndStop(2);
    auto& out = scene.draw();
    EXPECT_EQ(scene.snap->renderer().stats().objects, 3);
    EXPECT_EQ(scene.snap->renderer().stats().rasterised, 0);
    EXPECT_TRUE(near(out.pixel(100, 90), 0x3366ff));
    EXPECT_TRUE(near(out.pixel(220, 120), 0x22aa22));
}

// A picture wholly under opaque pixels of those above it is not drawn for
// the first frame, which shows exactly what it would have shown; it is
// handed to the caller to draw ahead, or else drawn with the next frame.
TEST(RenderTest, PicturesHiddenUnderOpaqueOnesWaitTillAfterTheFirstFrame) {
    Drawings files;
    auto night = files.filled("night.svg", 320, 200, "#123");
    auto moon =
        files.svg("moon.svg", 50, 50, "<circle cx=\"25\" cy=\"25\" r=\"25\" fill=\"#ff8\"/>");
    auto day = files.filled("day.svg", 200, 200, "#8cf");
    auto red = files.filled("red.svg", 60, 60, "#f00");
    for (bool taken : {true, false}) {
        SCOPED_TRACE(taken ? "handed to the caller" : "left to the renderer");
        Scene scene(320, 200, kWhite);
        scene.rasterThreads = 1;                      // with more, all are drawn at once
        scene.add<rt::Drawing>(scene.root(), night);  // shows right of the day
        auto hidden = scene.add<rt::Drawing>(scene.root(), moon);
        hidden->setPosition({40, 40});
        auto veiled = scene.add<rt::Drawing>(scene.root(), moon);
        veiled->setPosition({250, 20});
        veiled->setScaleX(0.99);  // another look of the moon
        auto sky = scene.add<rt::Drawing>(scene.root(), day);
        auto veil = scene.add<rt::Drawing>(scene.root(), red);  // over the veiled moon
        veil->setPosition({245, 15});
        veil->setAlpha(0.5);
        auto& out = scene.draw();
        auto& renderer = scene.snap->renderer();
        EXPECT_EQ(renderer.stats().rasterised, 4);  // all but the hidden moon
        EXPECT_EQ(scene.cache->count(), 4u);
        EXPECT_TRUE(near(out.pixel(65, 65), 0x88ccff));      // day over the hidden moon
        EXPECT_TRUE(near(out.pixel(300, 100), 0x112233));    // night beside the day
        EXPECT_TRUE(near(out.pixel(274, 45), 0xff8044, 4));  // the veil over a moon
        if (taken) {
            auto looks = renderer.takeHidden();
            ASSERT_EQ(looks.size(), 1u);
            EXPECT_EQ(looks.front().second.drawing, moon);
            scene.draw();
            EXPECT_EQ(renderer.stats().rasterised, 0);  // left to the caller
            render::Warmer warmer(scene.cache);
            std::vector<render::Warmer::Job> jobs;
            for (auto& [key, look] : looks) jobs.push_back({key, look});
            warmer.submit(std::move(jobs));
            warmer.waitIdle();
        } else {
            scene.draw();
            EXPECT_EQ(renderer.stats().rasterised, 1);  // the moon, with the next frame
            EXPECT_TRUE(renderer.takeHidden().empty());
        }
        EXPECT_EQ(scene.cache->count(), 5u);
        sky->setVisible(false);
        scene.draw();
        EXPECT_EQ(renderer.stats().rasterised, 0);
        EXPECT_TRUE(near(out.pixel(65, 65), 0xffff88));
    }
    // On several threads the hidden moon is drawn with the rest, for the
    // same first frame.
    Scene scene(320, 200, kWhite);
    scene.rasterThreads = 4;
    scene.add<rt::Drawing>(scene.root(), night);
    scene.add<rt::Drawing>(scene.root(), moon)->setPosition({40, 40});
    scene.add<rt::Drawing>(scene.root(), day);
    auto& out = scene.draw();
    EXPECT_EQ(scene.snap->renderer().stats().rasterised, 3);
    EXPECT_TRUE(scene.snap->renderer().takeHidden().empty());
    EXPECT_TRUE(near(out.pixel(65, 65), 0x88ccff));
    EXPECT_TRUE(near(out.pixel(300, 100), 0x112233));
}

// Opaque pixels cover their own place on the output and no other: a pixel
// short of opaque leaves a hole, and what lies beyond the picture or the
// output is not covered by it.
TEST(RenderTest, CoverageIsWhereAPictureIsFullyOpaque) {
    render::Raster r;
    r.width = r.height = 100;  // two tile rows and columns: opaque and mixed
    r.pixels.assign(100 * 100, 0xff102030u);
    r.pixels[70 * 100 + 70] = 0xfe102030u;
    r.tiles.reset(100, 100);
    r.tiles.classify(r.pixels.data(), 100, 0, 0, 100, 100);
    render::Coverage c;
    c.reset({0, 0, 200, 150});
    c.addOpaque(r, 10, 60);
    const struct {
        SDL_Rect box;
        bool covered;
    } cases[] = {
        {{10, 60, 50, 50}, true},     // an opaque tile
        {{70, 120, 10, 10}, true},    // a mixed tile, off its hole
        {{79, 129, 3, 3}, false},     // the hole at (80, 130)
        {{100, 100, 20, 20}, false},  // past the picture's right edge
        {{9, 60, 5, 5}, false},       // left of it
        {{60, 140, 30, 30}, true},    // the part below the output counts as clipped away
    };
    for (const auto& k : cases) EXPECT_EQ(c.covers(k.box), k.covered) << k.box.x << "," << k.box.y;
    // With rectangles where pictures not drawn yet may cover the rest.
    const struct {
        SDL_Rect box;
        std::vector<SDL_Rect> maybe;
        bool covered;
    } withRects[] = {
        {{0, 60, 20, 20}, {{0, 50, 10, 40}}, true},                          // the strip left of it
        {{0, 60, 20, 20}, {{0, 50, 9, 40}}, false},                          // a column short
        {{79, 129, 3, 3}, {{80, 130, 1, 1}}, true},                          // the hole
        {{100, 100, 40, 20}, {{110, 90, 20, 40}, {130, 0, 10, 150}}, true},  // two beside it
        {{100, 100, 40, 20}, {{112, 90, 28, 40}}, false},  // a gap between it and them
    };
    for (const auto& k : withRects)
        EXPECT_EQ(c.coversWith(k.box, k.maybe), k.covered) << k.box.x << "," << k.box.y;
}

// A clip at `at` holding a ring 100 units across with a hole 48 across:
// painted only on its band.
std::shared_ptr<rt::MovieClip> ringClip(Scene& scene, Drawings& files, rt::Point at) {
    auto ring = files.svg("ring.svg", 100, 100,
                          "<circle cx=\"50\" cy=\"50\" r=\"40\" fill=\"none\" stroke=\"#000\" "
                          "stroke-width=\"16\"/>");
    auto clip = scene.add<rt::MovieClip>(scene.root());
    scene.add<rt::Drawing>(*clip, ring);
    clip->setPosition(at);
    return clip;
}

TEST(RenderTest, DrawingsAreHitOnlyWherePainted) {
    Drawings files;
    Scene scene;
    auto clip = ringClip(scene, files, {100, 50});
    // Without a renderer the whole box counts.
    EXPECT_EQ(scene.player->hitTest({102, 52}), clip.get());
    render::installDrawingHitTest(*scene.player, scene.cache);
    EXPECT_EQ(scene.player->hitTest({150, 10 + 50}), clip.get());  // on the ring
    EXPECT_NE(scene.player->hitTest({150, 100}), clip.get());      // its hole
    EXPECT_NE(scene.player->hitTest({102, 52}), clip.get());       // the box's corner
}

// A drawing shown plainly is hit by the raster drawn to show it, not by a
// second copy drawn for the touch; one shown tinted is not plain.
TEST(RenderTest, TouchesUseThePictureShownWhenItIsPlain) {
    Drawings files;
    Scene scene;
    auto plain = ringClip(scene, files, {20, 20});
    plain->setScale(0.5);  // 50 x 50 on the stage
    render::installDrawingHitTest(*scene.player, scene.cache);
    scene.draw();
    const std::size_t drawn = scene.cache->drawn();
    EXPECT_EQ(scene.player->hitTest({45, 20 + 5}), plain.get());  // on the ring
    EXPECT_NE(scene.player->hitTest({45, 45}), plain.get());      // its hole
    EXPECT_EQ(scene.cache->drawn(), drawn);

    auto tinted = scene.add<rt::MovieClip>(scene.root());
    scene.add<rt::Drawing>(*tinted,
                           files.svg("dot.svg", 20, 20, "<circle cx=\"10\" cy=\"10\" r=\"10\"/>"));
    tinted->setPosition({200, 20});
    rt::ColorTransform red;
    red.redOffset = 255;
    tinted->setColorTransform(red);
    scene.draw();
    const std::size_t shown = scene.cache->drawn();
    EXPECT_EQ(scene.player->hitTest({210, 30}), tinted.get());
    EXPECT_EQ(scene.cache->drawn(), shown + 1);  // its plain shape, drawn for the touch
}

TEST(RenderTest, ScreenshotIsAPngOfTheOutput) {
    Scene scene(64, 32);
    scene.rect(scene.root(), {0, 0, 32, 32}, 0x123456);
    auto& out = scene.draw();
    const fs::path file =
        fs::temp_directory_path() / ("fumbo_shot_" + std::to_string(::getpid())) / "shot.png";
    ASSERT_TRUE(out.writePng(file));
    std::ifstream in(file, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    EXPECT_EQ(head[1], 'P');
    EXPECT_EQ((head[16] << 24 | head[17] << 16 | head[18] << 8 | head[19]), 64);  // width
    EXPECT_EQ((head[20] << 24 | head[21] << 16 | head[22] << 8 | head[23]), 32);  // height
    fs::remove_all(file.parent_path());
}

// Tap areas (filled at an alpha of 0.01, not outlined) draw nothing but
// still take touches; a faint fill is drawn.
TEST(RenderTest, ShapesThatShowNothingAreNotDrawnButStillTakeTouches) {
    Scene scene(320, 200, 0x000000);
    auto area = scene.add<rt::MovieClip>(scene.root());
    scene.rect(*area, {0, 0, 100, 100}, 0xffffff, 0.01);
    scene.rect(scene.root(), {200, 0, 100, 100}, 0xffffff, 0.2);
    auto& out = scene.draw();
    EXPECT_EQ(out.renderer().stats().objects, 1);
    EXPECT_EQ(out.pixel(50, 50), 0x000000u);
    EXPECT_TRUE(near(out.pixel(250, 50), 0x333333));
    EXPECT_EQ(scene.player->hitTest({50, 50}), area.get());
}

// A picture that holds still is drawn mirrored, turned and faded into its
// pixels and copied one pixel to a pixel; while it turns it is turned on
// the way, and copied again once it holds still.
TEST(RenderTest, StillPicturesAreCopiedOnePixelToAPixel) {
    Drawings files;
    Scene scene(320, 200, 0x000000);
    // Red on its left half, green on its right.
    auto asset = files.svg("halves.svg", 40, 20,
                           "<rect width=\"20\" height=\"20\" fill=\"#f00\"/>"
                           "<rect x=\"20\" width=\"20\" height=\"20\" fill=\"#0f0\"/>");
    auto mirrored = scene.add<rt::Drawing>(scene.root(), asset);
    mirrored->setPosition({100, 10});
    mirrored->setScaleX(-1);  // x from 100 back to 60: green on the left
    auto turned = scene.rect(scene.root(), {0, 0, 100, 10}, 0xffff00);
    turned->setPosition({260, 10});
    turned->setRotation(90);  // x 250 to 260, y 10 to 110
    auto faded = scene.rect(scene.root(), {10, 150, 40, 40}, 0xffffff);
    faded->setAlpha(0.5);
    auto stats = [&] { return scene.snap->renderer().stats(); };

    auto& out = scene.draw();
    EXPECT_EQ(stats().objects, 3);
    EXPECT_EQ(stats().scaled, 0);
    EXPECT_TRUE(near(out.pixel(70, 20), 0x00ff00));
    EXPECT_TRUE(near(out.pixel(90, 20), 0xff0000));
    EXPECT_TRUE(near(out.pixel(102, 20), 0x000000));
    EXPECT_TRUE(near(out.pixel(255, 60), 0xffff00));
    EXPECT_TRUE(near(out.pixel(265, 60), 0x000000));
    EXPECT_TRUE(near(out.pixel(30, 170), 0x808080, 4));

    for (int i = 1; i <= 2; ++i) {
        turned->setRotation(90 + 10 * i);
        scene.draw();
        EXPECT_EQ(stats().scaled, 1) << "turning, frame " << i;
    }
    for (int i = 0; i < 4; ++i) scene.draw();
    EXPECT_EQ(stats().scaled, 0);
    EXPECT_TRUE(near(scene.snap->pixel(70, 20), 0x00ff00));
}

// Each pixel of two outputs.
int differingPixels(render::Snapshot& a, render::Snapshot& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// A frame like the last is not composed at all, a small change only
// around it; the output is always that of composing everything anew.
TEST(RenderTest, OnlyWhatChangedIsComposedAgain) {
    Scene scene(320, 200, 0x102030);
    scene.rect(scene.root(), {0, 0, 320, 200}, 0x405060, 0.5);
    auto ball = scene.rect(scene.root(), {0, 0, 20, 20}, 0xff8800);
    ball->setPosition({10, 10});
    auto cover = scene.rect(scene.root(), {100, 100, 50, 50}, 0x00ff00, 0.6);
    rt::Stage& stage = scene.player->stage();
    auto stats = [&] { return scene.snap->renderer().stats(); };
    scene.draw();
    EXPECT_EQ(stats().composed, 320 * 200);

    EXPECT_FALSE(scene.snap->draw(stage));
    EXPECT_EQ(stats().composed, 0);

    struct Step {
        const char* what;
        std::function<void()> change;
        long most;  // pixels composed at most
    };
    const Step steps[] = {
        {"moved",
         [&] {
             ball->setPosition({40, 12});
         },
         2 * 24 * 24},
        {"under another",
         [&] {
             ball->setPosition({120, 120});
         },
         2 * 24 * 24},
        {"restacked", [&] { scene.root().setChildIndex(*ball, 2); }, 320 * 200},
        {"hidden", [&] { cover->setVisible(false); }, 54 * 54},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_TRUE(scene.snap->draw(stage)) << step.what;
        EXPECT_GT(stats().composed, 0) << step.what;
        EXPECT_LE(stats().composed, step.most) << step.what;
        render::Snapshot whole(320, 200, scene.cache);
        whole.draw(stage);
        EXPECT_EQ(differingPixels(*scene.snap, whole), 0) << step.what;
    }
}

TEST(RenderTest, LooksOfAnOldSizeAreLetGoAfterAResize) {
    Scene scene;
    scene.rect(scene.root(), {10, 10, 100, 50}, 0x336699);
    struct SurfaceDeleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    std::unique_ptr<SDL_Surface, SurfaceDeleter> small(
        SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 32, SDL_PIXELFORMAT_ARGB8888));
    std::unique_ptr<SDL_Surface, SurfaceDeleter> big(
        SDL_CreateRGBSurfaceWithFormat(0, 640, 400, 32, SDL_PIXELFORMAT_ARGB8888));
    render::Renderer renderer(small.get(), scene.cache);
    renderer.draw(scene.player->stage());
    const std::size_t smallBytes = scene.cache->bytes();
    renderer.setTarget(big.get());
    for (int i = 0; i < 70; ++i) renderer.draw(scene.player->stage());
    // Only the rectangle at twice the size is kept.
    EXPECT_EQ(scene.cache->count(), 1u);
    EXPECT_GT(scene.cache->bytes(), 3 * smallBytes);
}

// A temporary folder, removed with everything in it.
class TempDir {
  public:
    explicit TempDir(const std::string& name)
        : path_(fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(path_);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

TEST(RenderTest, DiskCacheReadsBackWhatWasDrawnAndNothingStale) {
    Drawings files;
    TempDir dir("fumbo_disk");
    Scene scene(320, 200, 0x000000);
    const std::string dot = "<circle cx=\"20\" cy=\"20\" r=\"20\" fill=\"#ff0000\"/>";
    auto asset = files.svg("dot.svg", 40, 40, dot);
    scene.add<rt::Drawing>(scene.root(), asset)->setPosition({100, 100});
    auto disk = std::make_shared<render::DiskCache>(dir.path());
    ASSERT_TRUE(disk->ok());
    // A fresh process: empty memory, the same folder.
    auto restart = [&] {
        disk->flush();
        scene.snap.reset();
        scene.cache = std::make_shared<render::RasterCache>();
        scene.cache->setDisk(disk);
    };
    restart();
    EXPECT_TRUE(near(scene.draw().pixel(120, 120), 0xff0000));
    EXPECT_EQ(scene.cache->readBack(), 0u);
    disk->flush();
    EXPECT_GT(disk->bytes(), 0u);

    restart();
    EXPECT_TRUE(near(scene.draw().pixel(120, 120), 0xff0000));
    EXPECT_EQ(scene.cache->readBack(), 1u);

    // The drawing's file changed under the same name: drawn anew.
    files.svg("dot.svg", 40, 40, "<circle cx=\"20\" cy=\"20\" r=\"20\" fill=\"#0000ff\"/>");
    restart();
    EXPECT_TRUE(near(scene.draw().pixel(120, 120), 0x0000ff));
    EXPECT_EQ(scene.cache->readBack(), 0u);

    // Damaged files are passed over.
    disk->flush();
    for (const auto& e : fs::directory_iterator(dir.path()))
        fs::resize_file(e.path(), fs::file_size(e.path()) / 2);
    restart();
    EXPECT_TRUE(near(scene.draw().pixel(120, 120), 0x0000ff));
    EXPECT_EQ(scene.cache->readBack(), 0u);
}

// A build that has the sources reads a drawing from a pack only while its
// file is the one the pack was made from, and does not enlarge a picture
// the pack holds only smaller: both are drawn from the file instead.
TEST(RenderTest, PackPicturesGiveWayToEditedDrawingsAndToLargerScales) {
    Drawings files;
    TempDir dir("fumbo_pack");
    fs::create_directories(dir.path());
    auto asset =
        files.svg("dot.svg", 40, 40, "<rect width=\"40\" height=\"40\" fill=\"#ff0000\"/>");
    render::Look look;
    look.kind = render::Look::Kind::Drawing;
    look.drawing = asset;
    const std::string name = render::pictureName(look);
    // The pack's picture is told apart from the file's by its colour.
    auto recoloured = [&](std::uint32_t argb) {
        render::Raster r = render::drawFromSource(look);
        for (auto& px : r.pixels) px = argb;
        return r;
    };
    // A picture of three tiles: clear, opaque and half covered.
    auto wide = files.svg("wide.svg", 192, 64, "<rect width=\"192\" height=\"64\"/>");
    render::Look wideLook = look;
    wideLook.drawing = wide;
    auto packWith = [&](std::optional<std::uint64_t> recorded) {
        render::PackWriter writer(320, 200);
        writer.add(name, recoloured(0xff00ff00));
        if (recorded) writer.addSource(name, *recorded);
        render::Raster three = render::drawFromSource(wideLook);
        for (int y = 0; y < three.height; ++y)
            for (int x = 0; x < three.width; ++x)
                three.pixels[std::size_t(y) * three.width + x] = x < 64             ? 0u
                                                                 : x < 128 || y % 2 ? 0xff000000u
                                                                                    : 0u;
        writer.add(render::pictureName(wideLook), three);
        writer.addSource(render::pictureName(wideLook), render::drawingFileHash(*wide));
        const fs::path file = dir.path() / render::packName(320, 200);
        EXPECT_TRUE(writer.write(file));
        auto pack = render::PicturePack::open(rt::diskFiles(), file);
        EXPECT_TRUE(pack);
        render::usePicturePack(pack);
    };
    struct NoPackAfter {
        ~NoPackAfter() { render::usePicturePack(nullptr); }
    } noPackAfter;
    auto centre = [&](const render::Look& l) {
        const render::Raster r = render::drawPicture(l);
        return r.empty() ? 0u : r.pixels[std::size_t(r.height / 2) * r.width + r.width / 2];
    };

    packWith(render::drawingFileHash(*asset));
    EXPECT_EQ(centre(look), 0xff00ff00u);  // read from the pack
    // With the kinds of its tiles, as they were when it was packed.
    const render::Raster three = render::rasterise(wideLook);
    ASSERT_EQ(three.width, 192);
    EXPECT_EQ(three.tiles.kinds,
              (std::vector<std::uint8_t>{render::Tiles::Empty, render::Tiles::Opaque,
                                         render::Tiles::Mixed}));
    render::Look twice = look;
    twice.scaleX = twice.scaleY = 2;
    EXPECT_EQ(centre(twice), 0xffff0000u);  // not enlarged: drawn from the file

    files.svg("dot.svg", 40, 40, "<rect width=\"40\" height=\"40\" fill=\"#0000ff\"/>");
    packWith(render::drawingFileHash(*asset));
    EXPECT_EQ(centre(look), 0xff00ff00u);  // made from the edited file: the pack's
    files.svg("dot.svg", 40, 40, "<rect width=\"40\" height=\"40\" fill=\"#ff0000\"/>");
    render::usePicturePack(render::picturePack());
    EXPECT_EQ(centre(look), 0xffff0000u);  // edited since: the file's
    packWith(std::nullopt);
    EXPECT_EQ(centre(look), 0xffff0000u);  // no record of the file: the file's

    // What the pack shows as it is gets no second copy in a disk cache;
    // what is drawn from it (here faded) does.
    packWith(render::drawingFileHash(*asset));
    auto disk = std::make_shared<render::DiskCache>(dir.path() / "rasters");
    render::RasterCache cache;
    cache.setDisk(disk);
    cache.get(1, look);
    // Drawn ahead for a screen further off: kept in memory, not on disk.
    EXPECT_TRUE(cache.prepare(3, look, render::RasterCache::Keep::Disk));
    EXPECT_TRUE(cache.find(3));
    disk->flush();
    EXPECT_EQ(disk->bytes(), 0u);
    render::Look faded = look;
    faded.opacity = 0.5;
    cache.get(2, faded);
    disk->flush();
    EXPECT_GT(disk->bytes(), 0u);
}

// Pictures drawn or read back take the memory of pictures let go (their
// pages already faulted in) instead of fresh memory, but never that of a
// picture still held elsewhere (still shown); the rasters and the spare
// memory together stay within the budget.
TEST(RenderTest, PicturesReuseTheMemoryOfPicturesLetGo) {
    Drawings files;
    TempDir dir("fumbo_spare");
    auto disk = std::make_shared<render::DiskCache>(dir.path());
    ASSERT_TRUE(disk->ok());
    const std::vector<std::uint32_t> colours = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff};
    std::vector<render::Look> looks;
    for (std::uint32_t c : colours) {
        char fill[16];
        std::snprintf(fill, sizeof fill, "#%06x", c);
        const double side = looks.size() < 4 ? 300 : 400;  // the last one larger
        render::Look look;
        look.kind = render::Look::Kind::Drawing;
        look.drawing =
            files.svg(std::string(fill + 1) + ".svg", side, side,
                      "<rect width=\"400\" height=\"400\" fill=\"" + std::string(fill) + "\"/>");
        looks.push_back(look);
    }
    const std::size_t picture = render::rasterise(looks[0]).bytes();
    // Room for three and a half of the smaller pictures.
    render::RasterCache cache(picture * 7 / 2);
    cache.setDisk(disk);
    auto colourOf = [](const render::Raster& r) {
        return r.pixels[std::size_t(r.height / 2 * r.width + r.width / 2)] & 0xffffff;
    };
    auto key = [](std::size_t i) { return std::uint64_t(100 + i); };
    auto within = [&] { return cache.bytes() + cache.spareBytes() <= cache.budget(); };

    // The first stays held, as a frame on screen holds it; the second is
    // counted as used again (wanted soon), after the third.
    auto shown = cache.get(key(0), looks[0]);
    cache.get(key(1), looks[1]);
    const std::uint32_t* third = cache.get(key(2), looks[2])->pixels.data();
    disk->flush();  // the disk's writer holds none of them any more
    EXPECT_TRUE(cache.touch(key(1)));
    EXPECT_FALSE(cache.touch(key(9)));

    // A fourth would go over the budget: the oldest used and not shown (the
    // third) goes at once and gives its memory; the shown one is intact.
    auto fourth = cache.get(key(3), looks[3]);
    EXPECT_EQ(fourth->pixels.data(), third);
    EXPECT_EQ(colourOf(*fourth), colours[3]);
    EXPECT_FALSE(cache.contains(key(2)));
    EXPECT_TRUE(cache.contains(key(1)));
    EXPECT_EQ(colourOf(*shown), colours[0]);
    EXPECT_TRUE(within());

    // A larger picture fits in no one's memory: drawn fresh, it pushes the
    // oldest out, their memory kept as spare within the budget (the
    // fourth's, the newest of them).
    const std::uint32_t* fourthPixels = fourth->pixels.data();
    shown.reset();
    fourth.reset();
    disk->flush();
    cache.get(key(4), looks[4]);
    EXPECT_EQ(cache.spareBytes(), picture);
    EXPECT_TRUE(within());

    // The third, read back from disk, into that spare.
    auto back = cache.get(key(2), looks[2]);
    EXPECT_EQ(cache.readBack(), 1u);
    EXPECT_EQ(back->pixels.data(), fourthPixels);
    EXPECT_EQ(colourOf(*back), colours[2]);
    EXPECT_EQ(cache.spareBytes(), 0u);
    EXPECT_TRUE(within());
}

// One drawing of a colour on each frame of a symbol, at (10, 10).
std::shared_ptr<rt::SymbolDef> framesOfColours(Drawings& files, const std::string& name,
                                               const std::vector<std::uint32_t>& colours) {
    auto sym = std::make_shared<rt::SymbolDef>();
    sym->name = name;
    sym->totalFrames = int(colours.size());
    for (int frame = 1; frame <= sym->totalFrames; ++frame) {
        char fill[16];
        std::snprintf(fill, sizeof fill, "#%06x", colours[std::size_t(frame - 1)]);
        rt::Placement d;
        d.kind = rt::Placement::Kind::Drawing;
        d.drawing = files.filled(name + std::to_string(frame) + ".svg", 100, 100, fill);
        d.from = d.to = frame;
        d.keys = {placedAt(frame, 10, 10)};
        sym->placements.push_back(d);
    }
    return sym;
}

// From one screen the warm-up foresees the frame next to it, kept in memory,
// and every other frame the timeline stops on, drawn once to disk (a menu
// foreseeing all its stories in memory would push the budget's looks out),
// and kept in memory as well only while the budget has room for it without
// letting anything go; a far frame read back from disk is not drawn again,
// and nothing is drawn twice when asked for again. Without a disk all stay
// in memory.
TEST(RenderTest, WarmUpKeepsTheNextFrameInMemoryAndFarOnesOnDisk) {
    Drawings files;
    const std::vector<std::uint32_t> colours = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00};
    auto lib = std::make_shared<rt::Library>();
    auto main = framesOfColours(files, "f", colours);
    main->name = "Main";
    main->stops = {1, 2, 4};  // frame 3 is passed through, never shown
    lib->symbols = {{"Main", main}};
    const std::size_t oneLook = 100 * 100 * 4;
    struct Case {
        const char* name;
        bool disk;
        std::size_t budget;
        bool farInMemory;
    } cases[] = {
        {"a disk cache, and room in memory", true, render::RasterCache::kDefaultBudget, true},
        {"a disk cache, memory for two looks", true, oneLook * 5 / 2, false},
        {"no disk cache", false, render::RasterCache::kDefaultBudget, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir("fumbo_warm_far");
        Scene scene(320, 200, kWhite, lib);
        scene.cache = std::make_shared<render::RasterCache>(c.budget);
        auto disk = std::make_shared<render::DiskCache>(dir.path());
        if (c.disk) scene.cache->setDisk(disk);
        scene.draw();  // frame 1, drawn now
        const std::size_t shown = scene.cache->count();
        render::Warmer warmer(scene.cache);
        warmer.warmAround(*scene.player, 320, 200);
        warmer.waitIdle();
        const std::size_t drawn = scene.cache->drawn();
        EXPECT_EQ(scene.cache->count(), shown + (c.farInMemory ? 2 : 1));  // frame 2 (and 4)
        warmer.warmAround(*scene.player, 320, 200);
        warmer.waitIdle();
        EXPECT_EQ(scene.cache->drawn(), drawn);  // nothing drawn twice
        if (c.disk) {
            // A look far off asked for again (as after a while) is found on
            // disk, even before it is written.
            auto far = render::Warmer::jobsForFrame(*lib, *main, 4, {}, {}, "en");
            ASSERT_EQ(far.size(), 1u);
            EXPECT_FALSE(
                scene.cache->prepare(far[0].key, far[0].look, render::RasterCache::Keep::Disk));
            disk->flush();
            EXPECT_GT(disk->bytes(), 0u);
        }
        // Frame 2 from memory; frame 4 from memory or read back from disk,
        // not drawn.
        for (int frame : {2, 4}) {
            scene.root().gotoAndStop(frame);
            auto& out = scene.draw();
            EXPECT_TRUE(near(out.pixel(50, 50), colours[std::size_t(frame - 1)]));
        }
        EXPECT_EQ(scene.cache->readBack(), c.farInMemory ? 0u : 1u);
        EXPECT_EQ(scene.cache->drawn(), drawn + scene.cache->readBack());
    }
}

// A look drawn for the disk and kept in memory only while the budget had
// room is the first to go when room is wanted, and alone if that is
// enough: keeping it never costs a look in use.
TEST(RenderTest, LooksKeptWhileThereWasRoomGoFirstAndAlone) {
    Drawings files;
    TempDir dir("fumbo_keep_room");
    auto cache = std::make_shared<render::RasterCache>(100 * 100 * 4 * 5 / 2);  // 2.5 looks
    cache->setDisk(std::make_shared<render::DiskCache>(dir.path()));
    struct Square {
        std::uint64_t key;
        render::Look look;
    };
    auto square = [&](const char* name, const char* fill) {
        render::Look look;
        look.kind = render::Look::Kind::Drawing;
        look.drawing = files.filled(name, 100, 100, fill);
        return Square{render::lookKey(render::drawingContent(*look.drawing), {}, {}, 1, 1), look};
    };
    const Square shown = square("shown.svg", "#f00"), far = square("far.svg", "#0f0"),
                 next = square("next.svg", "#00f");
    cache->get(shown.key, shown.look);
    EXPECT_TRUE(cache->prepare(far.key, far.look, render::RasterCache::Keep::Disk));
    EXPECT_TRUE(cache->contains(far.key));  // there was room
    cache->get(next.key, next.look);
    EXPECT_TRUE(cache->contains(shown.key));
    EXPECT_TRUE(cache->contains(next.key));
    EXPECT_FALSE(cache->contains(far.key));
}

// While the pages of a story (a clip on one frame of the main timeline)
// turn, the warm-up keeps the frame the main timeline came from (the menu)
// in memory, though it is far off: read back from disk when it has gone,
// so that going back to it draws and reads nothing.
TEST(RenderTest, WarmUpKeepsTheFrameAClipCameFromInMemory) {
    Drawings files;
    auto lib = std::make_shared<rt::Library>();
    auto main = framesOfColours(files, "menu", {0xff0000, 0xffffff, 0xffffff});
    main->name = "Main";
    main->placements.resize(1);  // the menu's drawing on frame 1; frame 2 is passed through
    main->stops = {1, 3};
    auto story = framesOfColours(files, "page", {0x00ff00, 0x0000ff, 0xffff00});
    story->name = "Story";
    story->stops = {1, 2, 3};
    rt::Placement p;
    p.kind = rt::Placement::Kind::Symbol;
    p.symbol = "Story";
    p.from = p.to = 3;
    p.keys = {placedAt(3, 0, 0)};
    main->placements.push_back(p);
    lib->symbols = {{"Main", main}, {"Story", story}};

    TempDir dir("fumbo_warm_back");
    Scene scene(320, 200, kWhite, lib);
    auto disk = std::make_shared<render::DiskCache>(dir.path());
    scene.cache->setDisk(disk);
    render::Warmer warmer(scene.cache);
    auto showAndWarm = [&] {
        scene.draw();
        warmer.warmAround(*scene.player, 320, 200);
        warmer.waitIdle();
    };
    showAndWarm();  // the menu
    scene.root().gotoAndStop(3);
    showAndWarm();  // the story's first page
    auto* pages = dynamic_cast<rt::MovieClip*>(scene.root().children().at(0).get());
    ASSERT_NE(pages, nullptr);
    auto menu = render::Warmer::jobsForFrame(*lib, *main, 1, {}, {}, "en");
    ASSERT_EQ(menu.size(), 1u);
    disk->flush();
    scene.cache->clear();  // as when the pages' pictures have pushed it out
    ASSERT_FALSE(scene.cache->contains(menu[0].key));

    pages->gotoAndStop(2);
    showAndWarm();
    EXPECT_TRUE(scene.cache->contains(menu[0].key));
    const std::size_t drawn = scene.cache->drawn();
    const std::size_t readBack = scene.cache->readBack();
    scene.root().gotoAndStop(1);
    auto& out = scene.draw();
    EXPECT_TRUE(near(out.pixel(50, 50), 0xff0000));
    EXPECT_EQ(scene.cache->drawn(), drawn);
    EXPECT_EQ(scene.cache->readBack(), readBack);
}

// Two clips of one symbol stopped on frames far apart (toys of two
// colours) each keep their own frames: once warmed, nothing is queued
// again frame after frame.
TEST(RenderTest, WarmUpTellsClipsOfOneSymbolApart) {
    Drawings files;
    auto lib = std::make_shared<rt::Library>();
    auto toy = framesOfColours(files, "toy", {0xff0000, 0x00ff00, 0x0000ff});
    toy->name = "Toy";
    toy->stops = {1, 2, 3};
    auto main = std::make_shared<rt::SymbolDef>();
    main->name = "Main";
    main->stops = {1};
    for (double x : {0.0, 150.0}) {
        rt::Placement p;
        p.kind = rt::Placement::Kind::Symbol;
        p.symbol = "Toy";
        p.from = p.to = 1;
        p.keys = {placedAt(1, x, 0)};
        main->placements.push_back(p);
    }
    lib->symbols = {{"Main", main}, {"Toy", toy}};
    Scene scene(320, 200, kWhite, lib);
    ASSERT_EQ(scene.root().children().size(), 2u);
    dynamic_cast<rt::MovieClip&>(*scene.root().children().at(1)).gotoAndStop(3);
    render::Warmer warmer(scene.cache);
    for (int frame = 0; frame < 3; ++frame) {
        scene.draw();
        warmer.warmAround(*scene.player, 320, 200);
        warmer.waitIdle();
    }
    const std::size_t drawn = scene.cache->drawn();
    scene.draw();
    warmer.warmAround(*scene.player, 320, 200);
    EXPECT_EQ(warmer.pending(), 0u);
    warmer.waitIdle();
    EXPECT_EQ(scene.cache->drawn(), drawn);
}

// A large drawing is cut into layers drawn on several threads only where
// painting the layers over one another draws what the whole drawing does.
TEST(RenderTest, DrawingsAreCutIntoLayersOnlyWhereTheyPaintTheSame) {
    const std::string defs =
        "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#f00\"/>"
        "<stop offset=\"1\" stop-color=\"#00f\"/></linearGradient></defs>";
    auto doc = [](const std::string& body) {
        return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
               "width=\"100\" height=\"100\">" +
               body + "</svg>";
    };
    const std::string shapes =
        "<rect width=\"60\" height=\"60\" fill=\"url(#g)\"/>"
        "<!-- a comment --><circle cx=\"50\" cy=\"50\" r=\"30\"/>"
        "<g fill=\"#0f0\"><path d=\"M0 0L9 9\"/></g>";
    const struct {
        const char* what;
        std::string svg;
        std::size_t layers;
    } cases[] = {
        {"elements of the root", doc(defs + shapes), 3},
        {"inside the group wrapping them all", doc(defs + "<g stroke=\"#000\">" + shapes + "</g>"),
         3},
        {"a group's opacity applies to the whole", doc("<g opacity=\"0.5\">" + shapes + "</g>"), 0},
        {"a style may select by position", doc("<style>rect{fill:red}</style>" + shapes), 0},
        {"use refers to painted elements", doc(shapes + "<use href=\"#c\"/>"), 0},
        {"a painted element referred to by id",
         doc("<rect id=\"r\" width=\"9\" height=\"9\"/><rect width=\"9\" height=\"9\" "
             "clip-path=\"url(#r)\"/>"),
         0},
        {"inside groups within groups, clipped or not",
         doc(defs +
             "<clipPath id=\"k\"><ellipse rx=\"40\" ry=\"30\"/></clipPath><g fill=\"#00f\">" +
             "<g clip-path=\"url(#k)\">" + shapes + "</g><rect width=\"5\" height=\"5\"/></g>"),
         4},
        {"a clip measured on the clipped element's box",
         doc(defs + "<clipPath id=\"k\" clipPathUnits=\"objectBoundingBox\"><circle r=\"0.4\"/>" +
             "</clipPath><g clip-path=\"url(#k)\">" + shapes + "</g>"),
         0},
        {"one painted element", doc(defs + "<rect width=\"9\" height=\"9\"/>"), 0},
        {"markup that does not nest", doc(defs + "<g><rect/>" + shapes), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto layers = render::svgLayers(c.svg, 8);
        EXPECT_EQ(layers.size(), c.layers);
        // Each keeps what they all refer to, and paints its own run.
        int circles = 0;
        for (const std::string& l : layers) {
            EXPECT_NE(l.find(defs), std::string::npos);
            circles += l.find("<circle") != std::string::npos;
        }
        if (!layers.empty()) {
            EXPECT_EQ(circles, 1);
        }
    }
    // Painted over one another, the layers give the drawing: overlapping
    // translucent strokes and gradients, drawn whole and on four threads;
    // and the same inside a group clipped by a curved path, whose
    // anti-aliased edge crosses the translucent circles.
    Drawings files;
    std::string hills;
    for (int i = 0; i < 24; ++i)
        hills += "<circle cx=\"" + std::to_string(40 + i * 25) + "\" cy=\"" +
                 std::to_string(200 + (i % 5) * 60) + "\" r=\"" + std::to_string(60 + i % 7 * 10) +
                 "\" fill=\"" + (i % 3 ? "url(#g)" : "#8c4") + "\" fill-opacity=\"0.7\"/>";
    const std::string stroked = "<g stroke=\"#3a2a1a\" stroke-width=\"6\" stroke-opacity=\"0.4\">";
    const struct {
        const char* what;
        std::string body;
    } drawings[] = {
        {"in a group", defs + stroked + hills + "</g>"},
        {"in a clipped group",
         defs + "<clipPath id=\"k\"><path d=\"M0 0H700V380Q350 620 0 380Z\"/></clipPath>" +
             stroked + "<rect width=\"700\" height=\"600\" fill=\"#fff\"/>" +
             "<g clip-path=\"url(#k)\">" + hills + "</g></g>"},
    };
    render::JobGroup four(4);
    for (const auto& d : drawings) {
        SCOPED_TRACE(d.what);
        render::Look look;
        look.kind = render::Look::Kind::Drawing;
        look.drawing = files.svg(std::string("hills ") + d.what + ".svg", 700, 600, d.body);
        // Cut with the circles spread over several layers (the clipped ones too).
        const auto layers = render::svgLayers(rt::diskFiles()->read(look.drawing->path).value(), 8);
        EXPECT_EQ(layers.size(), 8u);
        EXPECT_GE(std::count_if(layers.begin(), layers.end(),
                                [](const std::string& l) {
                                    return l.find("<g clip-path") != std::string::npos;
                                }),
                  d.body.find("clip-path") != std::string::npos ? 7 : 0);
        const render::Raster whole = render::rasterise(look);
        const render::Raster layered = render::rasterise(look, &four);
        ASSERT_EQ(whole.pixels.size(), layered.pixels.size());
        ASSERT_GE(whole.pixels.size(), std::size_t(256 * 1024));  // large enough to be cut
        int worst = 0;
        std::size_t inked = 0;
        for (std::size_t i = 0; i < whole.pixels.size(); ++i) {
            if (whole.pixels[i]) ++inked;
            for (int shift : {0, 8, 16, 24})
                worst = std::max(worst, std::abs(int((whole.pixels[i] >> shift) & 0xff) -
                                                 int((layered.pixels[i] >> shift) & 0xff)));
        }
        EXPECT_GT(inked, whole.pixels.size() / 2);
        EXPECT_LE(worst, 2);  // the blends' rounding, no more
    }
}

// Jobs handed out from within jobs (the layers of the drawings of a page)
// all run, once each, on the group's threads; the first a job throws
// reaches the caller once the others are done.
TEST(RenderTest, JobGroupsRunNestedJobsOnceEach) {
    render::JobGroup group(3);
    std::vector<std::atomic<int>> runs(8 * 16);
    group.run(8, [&](std::size_t outer) {
        group.run(16, [&](std::size_t inner) { ++runs[outer * 16 + inner]; });
    });
    EXPECT_TRUE(std::all_of(runs.begin(), runs.end(), [](const auto& n) { return n == 1; }));
    std::atomic<int> done{0};
    EXPECT_THROW(group.run(10,
                           [&](std::size_t i) {
                               if (i == 3) throw std::runtime_error("no pixels");
                               ++done;
                           }),
                 std::runtime_error);
    EXPECT_EQ(done, 9);
}

// Rows painted four pixels at a time give, to the bit, what over() gives
// pixel by pixel: opaque, clear and translucent pixels, rows of every
// length (the last pixels one by one), faded by every opacity.
TEST(RenderTest, RowsBlendAsEachPixelDoes) {
    std::mt19937 random(7);
    long wrong = 0, tried = 0;
    for (int round = 0; round < 4000; ++round) {
        const int n = int(random() % 23);
        std::vector<std::uint32_t> src(std::size_t(n) + 1), dst(std::size_t(n) + 1);
        for (int i = 0; i <= n; ++i) {
            src[i] = random();
            dst[i] = random();
            if (random() % 3 == 0) src[i] &= 0x00ffffffu;  // clear
            if (random() % 3 == 0) src[i] |= 0xff000000u;  // opaque
        }
        const unsigned alpha = random() % 256;
        auto plain = dst, faded = dst, expectPlain = dst, expectFaded = dst;
        render::overRow(plain.data(), src.data(), n);
        render::overRowFaded(faded.data(), src.data(), n, alpha);
        for (int i = 0; i < n; ++i) {
            expectPlain[i] = render::over(src[i], dst[i]);
            expectFaded[i] = render::over(render::scalePixel(src[i], alpha), dst[i]);
        }
        for (int i = 0; i <= n; ++i, ++tried)  // the pixel past the row untouched
            wrong += (plain[i] != expectPlain[i]) + (faded[i] != expectFaded[i]);
    }
    EXPECT_GT(tried, 40000);
    EXPECT_EQ(wrong, 0);
}

// A row of a scaled or turned picture samples, pixel by pixel, the four
// texels around each pixel centre blended by how near it lies (down, then
// across), and clear beyond the picture: rasters with clear and opaque
// texels, rows that turn and rows that do not, maps that shrink, grow and
// mirror, positions near and past every edge.
TEST(RenderTest, RowsSampleAsEachPixelDoes) {
    std::mt19937 random(11);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(random);
    };
    long wrong = 0, tried = 0, clear = 0;
    for (int round = 0; round < 3000; ++round) {
        render::Raster r;
        r.width = 1 + int(random() % 9);
        r.height = 1 + int(random() % 9);
        r.pixels.resize(std::size_t(r.width * r.height));
        for (auto& px : r.pixels) {
            px = random();
            if (random() % 3 == 0) px = 0;
            if (random() % 4 == 0) px |= 0xff000000u;
        }
        auto texel = [&](int x, int y) -> std::uint32_t {
            if (x < 0 || y < 0 || x >= r.width || y >= r.height) return 0;
            return r.pixels[std::size_t(y * r.width + x)];
        };
        const int n = int(random() % 23);
        const double u0 = uniform(-2, r.width + 1), v0 = uniform(-2, r.height + 1);
        const double du = uniform(-1.2, 1.2), dv = round % 2 == 0 ? 0 : uniform(-0.6, 0.6);
        std::vector<std::uint32_t> out(std::size_t(n) + 1, 0x12345678u);
        std::vector<std::uint32_t> texels(std::size_t(r.width) + 2, 0xdeadbeefu);  // stale
        render::sampleRow(out.data(), r, u0, v0, du, dv, n, texels.data());
        for (int i = 0; i < n; ++i, ++tried) {
            const double u = u0 + double(i) * du, v = v0 + double(i) * dv;
            std::uint32_t expect = 0;
            if (u > -1 && v > -1 && u < r.width && v < r.height) {
                const double fu = std::floor(u), fv = std::floor(v);
                const int x = int(fu), y = int(fv);
                const unsigned wx = unsigned((u - fu) * 256), wy = unsigned((v - fv) * 256);
                expect = render::lerp(render::lerp(texel(x, y), texel(x, y + 1), wy),
                                      render::lerp(texel(x + 1, y), texel(x + 1, y + 1), wy), wx);
            }
            clear += expect == 0;
            wrong += out[std::size_t(i)] != expect;
        }
        wrong += out[std::size_t(n)] != 0x12345678u;  // the pixel past the row untouched
    }
    EXPECT_GT(tried, 20000);
    EXPECT_GT(clear, tried / 10);  // beyond the picture and among clear texels
    EXPECT_GT(tried - clear, tried / 5);
    EXPECT_EQ(wrong, 0);
}

// A picture mirrored by whole pixels (as a character facing the other way
// is drawn) lands pixel for pixel, reversed, however near an edge it lies,
// also where the mirror's scale is one only to rounding.
TEST(RenderTest, MirroredPicturesAreCopiedPixelForPixel) {
    std::mt19937 random(5);
    render::Raster src;
    src.width = 7;
    src.height = 5;
    for (int i = 0; i < src.width * src.height; ++i)
        src.pixels.push_back(random() % 3 == 0 ? 0u : (random() | 0xff000000u));
    struct Case {
        double a, d, tx, ty;
    };
    const double nearly = -(1.0 / 0.620117) * 0.620117;  // -1 to a rounding
    for (const Case c : {Case{-1, 1, 7, 0}, Case{1, -1, 3, 5}, Case{-1, -1, 10, 6},
                         Case{nearly, 1, 4, -2}, Case{-1, 1, 13, 3}}) {
        render::Raster dst;
        dst.width = 12;
        dst.height = 6;
        dst.pixels.assign(std::size_t(dst.width * dst.height), 0u);
        render::paintRaster(dst, src, rt::Matrix{c.a, 0, 0, c.d, c.tx, c.ty});
        int wrong = 0;
        for (int y = 0; y < dst.height; ++y)
            for (int x = 0; x < dst.width; ++x) {
                const int sx = c.a < 0 ? int(c.tx) - x - 1 : x - int(c.tx);
                const int sy = c.d < 0 ? int(c.ty) - y - 1 : y - int(c.ty);
                const bool inside = sx >= 0 && sy >= 0 && sx < src.width && sy < src.height;
                const std::uint32_t want =
                    inside ? src.pixels[std::size_t(sy * src.width + sx)] : 0u;
                wrong += dst.pixels[std::size_t(y * dst.width + x)] != want;
            }
        EXPECT_EQ(wrong, 0) << c.a << " " << c.d << " " << c.tx << " " << c.ty;
    }
}

TEST(RenderTest, DiskCacheKeepsWithinItsBudget) {
    TempDir dir("fumbo_disk_budget");
    constexpr std::size_t kBudget = 20000;
    render::DiskCache disk(dir.path(), kBudget);
    render::Look look;
    look.kind = render::Look::Kind::Text;
    render::Raster r;
    r.width = r.height = 32;
    std::uint32_t seed = 1;
    for (std::uint64_t key = 1; key <= 8; ++key) {
        r.pixels.resize(32 * 32);
        for (auto& px : r.pixels) px = seed = seed * 1664525u + 1013904223u;  // incompressible
        disk.store(key, look, std::make_shared<const render::Raster>(r));
        disk.flush();
    }
    EXPECT_LE(disk.bytes(), kBudget);
    std::size_t onDisk = 0;
    for (const auto& e : fs::directory_iterator(dir.path())) onDisk += fs::file_size(e.path());
    EXPECT_EQ(onDisk, disk.bytes());
    EXPECT_TRUE(disk.load(8, look).has_value());  // the newest stays
    EXPECT_FALSE(disk.load(1, look).has_value());

    // A picture read back counts as used: an older one goes before it.
    TempDir again("fumbo_disk_used");
    render::DiskCache used(again.path(), kBudget);
    // Files' times are those of the kernel's coarse clock: a few ms apart,
    // so that each use is later than the one before.
    auto later = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    auto store = [&](std::uint64_t key) {
        for (auto& px : r.pixels) px = seed = seed * 1664525u + 1013904223u;
        used.store(key, look, std::make_shared<const render::Raster>(r));
        used.flush();
        later();
    };
    for (std::uint64_t key = 1; key <= 4; ++key) store(key);
    ASSERT_TRUE(used.load(1, look).has_value());
    used.flush();
    later();
    store(5);  // over the budget: the two used longest ago go
    EXPECT_TRUE(used.load(1, look).has_value());
    EXPECT_FALSE(used.load(2, look).has_value());
    EXPECT_FALSE(used.load(3, look).has_value());
    EXPECT_TRUE(used.load(5, look).has_value());
}

}  // namespace
