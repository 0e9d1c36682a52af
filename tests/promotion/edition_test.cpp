// The store promotion of one edition (FUMBO_TEST_EDITION), played against a
// web server on the loopback address: the probe, the banner, the parental
// gate and the store page.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <iostream>
#include <map>

#include "promotion/refs_android.h"
#include "promotion/store_promotion.h"
#include "tests/promotion/session.h"
#include "tests/promotion/test_server.h"

namespace promotion_test {
namespace {

// What each edition does, as seen from outside.
struct Edition {
    // Must equal the build's FUMBO_TEST_EDITION exactly, as edition() picks the row by it.
    std::string name;
    std::array<bool, 7> flags;              // ANDROID TROVEL KELDRIX NUVASH JORB WIMSEL PLONDER
    std::string banner;                     // the banner path fetched; empty: none
    // Paths only; the tests put the server's address in front. An empty list means that the
    // browser must not be opened at all.
    std::vector<std::string> browserPages;  // opened by the right answer
    bool storeView;
};

// The two paths must stay above the table: it copies them when it is initialised, and objects in
// one source file are initialised from top to bottom.
const std::string kIos = "/fumboapps/images/bannerBook04ios.png";
const std::string kPlonder = "/fumboapps/images/bannerBook04plonder.png";

// The combined row shows how the flags add up: it takes the PLONDER banner, but opens both the
// TROVEL page and the store view. WIMSEL has neither a banner nor a page, so in its tests the
// right answer opens nothing.
const std::vector<Edition> kEditions = {
    {"WIMSEL", {0, 0, 0, 0, 0, 1, 0}, "", {}, false},
    {"ANDROID", {1, 0, 0, 0, 0, 0, 0}, kIos, {"/fumboapps/index.html"}, false},
    {"TROVEL", {0, 1, 0, 0, 0, 0, 0}, kIos, {"/fumboapps/appstrovel.html"}, false},
    {"PLONDER", {0, 0, 0, 0, 0, 0, 1}, kPlonder, {}, true},
    {"TROVEL_PLONDER", {0, 1, 0, 0, 0, 0, 1}, kPlonder, {"/fumboapps/appstrovel.html"}, true},
};

// The macro has to be a string literal, since it is joined to the message below. An unknown name
// throws, so a build with a mistyped edition fails instead of testing the wrong row.
const Edition& edition() {
    for (const auto& e : kEditions)
        if (e.name == FUMBO_TEST_EDITION) return e;
    throw std::runtime_error("unknown edition " FUMBO_TEST_EDITION);
}

// Most scripts start with this line. The closing newline matters, because further commands are
// appended directly to it.
const std::string kMenu = "wait-label mainMenu 10000\n";

Route redirect() {
    return {302, "", {"Location: http://127.0.0.1:9/elsewhere"}};
}
Route page(int status = 200) {
    return {status, "<html>hello</html>", {"Content-Type: text/html"}};
}
Route png(const std::string& bytes) {
    return {200, bytes, {"Content-Type: image/png"}};
}

// A server whose probe redirects and whose banners are real images.
std::map<std::string, Route> online(bool redirected) {
    // Both banners are served whatever the edition, so a request for the wrong one succeeds and is
    // noticed through wasAsked. The 300 by 80 size is checked again on the bitmap shown.
    const std::string image = pngImage(300, 80);
    return {
        {"/probe", redirected ? redirect() : page()}, {kIos, png(image)}, {kPlonder, png(image)}};
}

SessionOptions at(const TestServer& server, std::vector<std::string> languages = {}) {
    return {server.url("/probe"), server.url(), std::move(languages), 1};
}

// Returns a borrowed pointer, null if nothing on the stage has that name. Callers that dereference
// it directly rely on the object being there.
rt::DisplayObject* named(Session& s, const std::string& name) {
    return s.player().stage().findDescendant(name).get();
}

// Looks at the whole log since the session began, not just at the lines after the latest tap.
bool nothingOpened(const Session& s) {
    return !s.logMentions("open ") && !s.logMentions("webview");
}

// The gate's traces since a point of the log, in order.
std::vector<std::string> tracesFrom(const Session& s, std::size_t from) {
    // Callers note the log's size before a tap and pass it as the start. An entry "trace after 0"
    // counts and is returned as "after 0"; lines that do not begin with "trace " are passed over.
    std::vector<std::string> out;
    for (std::size_t i = from; i < s.log().size(); ++i)
        if (s.log()[i].rfind("trace ", 0) == 0) {
            const std::string t = s.log()[i].substr(6);
            // The touch feedback's own traces are not the gate's.
            if (t != "touch" && t != "mouse fonction" && t != "mouse sorti") out.push_back(t);
        }
    return out;
}

// Stage coordinates of a point of a button, in its own coordinates.
std::string pointOn(Session& s, int button, double x, double y) {
    // Turns a point such as (-75, 0) beside a button's origin into the "x,y" form that the tap
    // command takes, so the tests need not know where the gate placed the button.
    auto* b = named(s, "opt" + std::to_string(button));
    const rt::Point p = b->localToGlobal({x, y});
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

TEST(Edition, FlagsAreThoseOfTheBuild) {
    // The order here must match the flags column of the table, as the arrays are compared position
    // by position.
    const std::array<bool, 7> flags = {RefsANDROID::isANDROID, RefsANDROID::isTROVEL,
                                       RefsANDROID::isKELDRIX, RefsANDROID::isNUVASH,
                                       RefsANDROID::isJORB,    RefsANDROID::isWIMSEL,
                                       RefsANDROID::isPLONDER};
    EXPECT_EQ(flags, edition().flags);
}

// --- the probe ---

struct ProbeCase {
    const char* what;
    Route probe;
    // The expected outcome, not an input: whether the probe should count as redirected.
    bool redirected;
};

// Runs the menu against five probe answers. Only a redirect status that comes with a Location
// counts as redirected and leads to the banner; every other answer shows moreApps instead.
TEST(Probe, StatusReportDecidesBetweenBannerAndMoreApps) {
    const ProbeCase cases[] = {
        {"302 with a Location", redirect(), true},
        {"301 with a Location", {301, "", {"Location: http://127.0.0.1:9/"}}, true},
        {"200", page(200), false},
        {"404", page(404), false},
        {"302 without a Location", {302, "", {}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a full set of routes and replaces just the probe, so the banners stay
        // available in every case.
        auto routes = online(true);
        routes["/probe"] = c.probe;
        TestServer server(routes);
        Session s(at(server));
        // The visibility check stands before wait-web on purpose: moreApps must stay hidden until
        // the report has been handled.
        ASSERT_EQ(s.run(kMenu + "expect visible moreApps false\nwait-web 5000\n"), 0) << s.errors();
        EXPECT_TRUE(s.logged(c.redirected ? "web probe redirected" : "web probe not-redirected"));
        EXPECT_EQ(named(s, "moreApps")->visible(), !c.redirected);
        auto& loader = s.promotion().imageLoader;
        // An edition without a banner shows neither item after a redirect: moreApps stays hidden
        // and the loader stays off the timeline.
        const bool banner = c.redirected && !edition().banner.empty();
        // Both paths are checked each time. For PLONDER a 302 must give false here and true on the
        // next line, and a 200 must give false on both.
        EXPECT_EQ(server.wasAsked(kIos), banner && edition().banner == kIos);
        EXPECT_EQ(server.wasAsked(kPlonder), banner && edition().banner == kPlonder);
        if (!banner) {
            EXPECT_EQ(loader->parent(), nullptr);
            continue;
        }
        // Shown at (6, 0) above every other child of the main timeline.
        auto& main = s.mainTimeline();
        ASSERT_EQ(loader->parent(), &main);
        // The last child is drawn on top, so being at the back of the list means lying above the
        // rest.
        EXPECT_EQ(main.children().back().get(), loader.get());
        EXPECT_EQ(loader->x(), 6);
        EXPECT_EQ(loader->y(), 0);
        EXPECT_TRUE(loader->visible());
        auto* image = dynamic_cast<rt::Bitmap*>(loader->content().get());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width(), 300);
        EXPECT_EQ(image->height(), 80);
    }
}

TEST(Probe, WithoutAReportNeitherShows) {
    // Nothing listens: no status report comes.
    {
        // A port with no listener refuses the connection, which ends the probe with no status at
        // all; that is logged as no-report and must not be taken for "not redirected".
        Session s({"http://127.0.0.1:" + std::to_string(closedPort()) + "/probe",
                   "http://127.0.0.1:9",
                   {},
                   1});
        ASSERT_EQ(s.run(kMenu + "wait-web 5000\n"), 0) << s.errors();
        EXPECT_TRUE(s.logged("web probe no-report"));
        EXPECT_FALSE(named(s, "moreApps")->visible());
        EXPECT_EQ(s.promotion().imageLoader->parent(), nullptr);
    }
    // A server that never answers: wait-web gives up after its time, the
    // menu stays as it was.
    {
        TestServer server({{"/probe", {200, "", {}, Route::Mode::Silent}}});
        Session s(at(server));
        // The menu is reached in a run of its own, so the time measured below covers the wait
        // alone.
        ASSERT_EQ(s.run(kMenu), 0);
        const double before = s.player().now();
        ASSERT_EQ(s.run("wait-web 400\n"), 0) << s.errors();
        // The clock moves in whole frames, so the wait may overrun its 400 by up to one frame: at
        // 25 frames a second the limit would be 440.
        EXPECT_LE(s.player().now() - before, 400 + 1000 / s.player().fps());
        // The probe is still open, so nothing about it has been logged yet, not even a missing
        // report.
        EXPECT_FALSE(s.logMentions("web probe"));
        EXPECT_FALSE(named(s, "moreApps")->visible());
        EXPECT_EQ(s.promotion().imageLoader->parent(), nullptr);
        // Proves that the request went out, so the quiet menu is due to the silent server and not
        // to a probe that was never sent.
        EXPECT_TRUE(server.wasAsked("/probe"));
    }
}

TEST(Probe, ReportAfterLeavingTheMenuStillActs) {
    TestServer server(online(true));
    Session s(at(server));
    // The tap comes before wait-web, so the report is handled while the story frame is showing.
    ASSERT_EQ(s.run(kMenu + "tap Histoire001\nwait-label histoire001 2000\nwait-web 5000\n"), 0)
        << s.errors();
    EXPECT_TRUE(s.logged("web probe redirected"));
    EXPECT_EQ(server.wasAsked(edition().banner), !edition().banner.empty());
    // A banner fetched then stays hidden: the story frame hid its loader.
    EXPECT_FALSE(s.promotion().imageLoader->visible());
    // Back on the menu, a new probe and a new, empty loader.
    ASSERT_EQ(s.run("tap prevBtn\nwait-label mainMenu 2000\n"), 0) << s.errors();
    // The earlier loader may hold a banner and be hidden; this one has no parent before the second
    // report, yet is visible, ready to be shown once it is added.
    EXPECT_EQ(s.promotion().imageLoader->parent(), nullptr);
    EXPECT_TRUE(s.promotion().imageLoader->visible());
    ASSERT_EQ(s.run("wait-web 5000\n"), 0) << s.errors();
    // Two visits to the menu make two probes. An edition with a banner fetches it after each one,
    // which makes four requests.
    EXPECT_EQ(server.requests().size(), edition().banner.empty() ? 2u : 4u);
}

// --- the banner ---

struct BadBanner {
    const char* what;
    Route route;
};

// Serves a faulty banner after a redirecting probe and expects an empty loader, a hidden moreApps
// and a menu that still responds. A failed banner does not bring moreApps back as a substitute.
TEST(Banner, AnImageThatCannotBeShownShowsNothing) {
    if (edition().banner.empty()) GTEST_SKIP() << "this edition shows no banner";
    const std::string image = pngImage(300, 80);
    const std::string big = pngImage(1100, 1100, true);  // a real PNG over 2 MB
    // Guards the test data: with an image below 2 MB, the two cases over the cap would no longer
    // exercise the cap.
    ASSERT_GT(big.size(), 2u * 1024 * 1024);
    // Each case has one thing wrong. The wide image is small in bytes, so only its width can rule
    // it out; the image sent with status 404 is sound, so only the status can. Without a stated
    // length, the size shows only as the bytes arrive.
    const BadBanner cases[] = {
        {"not an image", page()},
        {"cut short", {200, image, {}, Route::Mode::CutShort}},
        {"over the cap", png(big)},
        {"over the cap, no length given", {200, big, {}, Route::Mode::NoLength}},
        {"too wide", png(pngImage(4000, 4))},
        {"an error page holding an image", {404, image, {}}},
        {"never answering", {200, "", {}, Route::Mode::Silent}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto routes = online(true);
        routes[edition().banner] = c.route;
        TestServer server(routes);
        Session s(at(server));
        // The silent server uses up the whole 1500, and the two extra frames give a late image the
        // chance to appear.
        ASSERT_EQ(s.run(kMenu + "wait-web 1500\nframes 2\n"), 0) << s.errors();
        EXPECT_TRUE(server.wasAsked(edition().banner));
        auto& loader = *s.promotion().imageLoader;
        EXPECT_EQ(loader.content(), nullptr);
        EXPECT_EQ(loader.numChildren(), 0);
        EXPECT_FALSE(named(s, "moreApps")->visible());
        // The book goes on: the menu still answers.
        EXPECT_EQ(s.run("tap Histoire001\nwait-label histoire001 2000\n"), 0) << s.errors();
    }
}

TEST(Banner, HiddenWhileTheOptionsPanelIsOpen) {
    if (edition().banner.empty()) GTEST_SKIP() << "this edition shows no banner";
    TestServer server(online(true));
    Session s(at(server));
    // Tapping option opens the panel and tapping optionClip closes it; the banner must come back
    // without a new load.
    ASSERT_EQ(s.run(kMenu + "wait-web 5000\ntap option\nexpect visible imageLoader false\n"
                            "tap optionClip\nexpect visible imageLoader true\n"),
              0)
        << s.errors();
}

TEST(Banner, ClickedOpensTheGateAndIsFetchedAnewWhenItCloses) {
    if (edition().banner.empty()) GTEST_SKIP() << "this edition shows no banner";
    TestServer server(online(true));
    Session s(at(server));
    // The tap at 5,795, near the stage's lower left corner, falls outside the answers and closes
    // the gate. The second wait-web then covers the banner fetched as a result.
    ASSERT_EQ(s.run(kMenu + "wait-web 5000\ntap imageLoader\nexpect trace after add 0.5\n"
                            "expect exists Pcontrol\ntap 5,795\nwait-web 5000\n"),
              0)
        << s.errors();
    auto requests = server.requests();
    EXPECT_EQ(std::count(requests.begin(), requests.end(), edition().banner), 2);
    EXPECT_EQ(s.promotion().imageLoader->parent(), &s.mainTimeline());
    EXPECT_NE(s.promotion().imageLoader->content(), nullptr);
}

// --- the parental gate ---

// A menu showing moreApps, with the gate opened once.
struct OpenGate {
    // The server is declared before the session because the session's options use its address, and
    // because members are destroyed in reverse, so the server outlasts the session. The probe
    // answers without a redirect, which makes moreApps available in every edition.
    TestServer server{online(false)};
    Session s;
    explicit OpenGate(std::vector<std::string> languages = {})
        : s(at(server, std::move(languages))) {
        // GoogleTest's fatal assertions cannot be used in a constructor, so a failed start is
        // thrown and fails the test that wanted the gate.
        if (s.run(kMenu + "wait-web 5000\nexpect visible moreApps true\ntap moreApps\n") != 0)
            throw std::runtime_error(s.errors());
    }
    StorePromotion& p() { return s.promotion(); }
    // The next button in the cycle: 1 gives 2, 2 gives 3 and 3 gives 1, so it never equals rnd1.
    int wrong() { return p().rnd1 % 3 + 1; }
};

TEST(Gate, OpensOverTheMenuWithTheRightAnswerOnButtonRnd1) {
    OpenGate g;
    auto& p = g.p();
    auto& main = g.s.mainTimeline();
    EXPECT_TRUE(g.s.logged("trace after add 0.5"));
    ASSERT_EQ(p.Pcontrol->parent(), &main);
    EXPECT_EQ(main.children().back().get(), p.Pcontrol.get());
    // The middle of the 1280 by 800 stage.
    EXPECT_EQ(p.Pcontrol->x(), 640);
    EXPECT_EQ(p.Pcontrol->y(), 400);
    // Child 0 is drawn first, so the dimming layer lies beneath the question and the answers.
    EXPECT_EQ(p.Pcontrol->getChildAt(0).get(), p.rectangle.get());
    EXPECT_EQ(p.rectangle->alpha(), 0.5);
    // The dimming layer covers the whole stage.
    const rt::Rect dim = p.rectangle->getBounds(nullptr);
    EXPECT_LE(dim.x, 0);
    EXPECT_LE(dim.y, 0);
    EXPECT_GE(dim.x + dim.width, 1280);
    EXPECT_GE(dim.y + dim.height, 800);
    // Casting to a reference throws if the named object is not a text field, so a wrong type
    // cannot pass as an empty text.
    auto text = [&](int b) {
        return dynamic_cast<rt::TextField&>(*named(g.s, "opt" + std::to_string(b) + "Txt")).text();
    };
    // Entry 0 is the right answer and goes on button rnd1; the others follow round the cycle. With
    // rnd1 at 2, entry 1 is on button 3 and entry 2 on button (2 + 1) % 3 + 1 = 1.
    const auto& a = p.answers[p.rnd2];
    EXPECT_EQ(dynamic_cast<rt::TextField&>(*named(g.s, "questionTxt")).text(), p.questions[p.rnd2]);
    EXPECT_EQ(text(p.rnd1), a[0]);
    EXPECT_EQ(text(p.rnd1 % 3 + 1), a[1]);
    EXPECT_EQ(text((p.rnd1 + 1) % 3 + 1), a[2]);
}

TEST(Gate, AWrongAnswerClosesItAndOpensNothing) {
    OpenGate g;
    const std::size_t from = g.s.log().size();
    ASSERT_EQ(g.s.run("tap opt" + std::to_string(g.wrong()) + "Txt\n"), 0) << g.s.errors();
    // On an answer's text the closing traces come first and "bouton true" last. A click outside
    // gives the opposite order, so the list tells which path ran.
    EXPECT_EQ(tracesFrom(g.s, from),
              (std::vector<std::string>{"before 0.5", "after 0", "bouton true"}));
    EXPECT_EQ(g.p().Pcontrol->parent(), nullptr);
    EXPECT_TRUE(nothingOpened(g.s));
    // The next opening is a gate again.
    ASSERT_EQ(g.s.run("tap moreApps\nexpect exists Pcontrol\n"), 0) << g.s.errors();
}

TEST(Gate, AClickOutsideTheAnswersClosesIt) {
    // A new gate for each place, since the first click closes it. The places cover the gate's own
    // question text as well as points near the edges of the stage.
    for (const char* where : {"questionTxt", "5,795", "300,600", "1270,10"}) {
        SCOPED_TRACE(where);
        OpenGate g;
        const std::size_t from = g.s.log().size();
        ASSERT_EQ(g.s.run(std::string("tap ") + where + "\n"), 0) << g.s.errors();
        EXPECT_EQ(tracesFrom(g.s, from),
                  (std::vector<std::string>{"bouton false", "before 0.5", "after 0"}));
        EXPECT_EQ(g.p().Pcontrol->parent(), nullptr);
        // The listener must go with the gate: one left on Pcontrol would act again the next time
        // the gate is opened.
        EXPECT_FALSE(g.p().Pcontrol->hasEventListener(rt::EventType::Click, &g.p(),
                                                      &StorePromotion::stageClick));
        EXPECT_TRUE(nothingOpened(g.s));
    }
}

TEST(Gate, AButtonsOwnSurfaceIsJudgedAndCountsAsOutside) {
    OpenGate g;
    const std::size_t from = g.s.log().size();
    // The right button's ring, beside its text.
    ASSERT_EQ(g.s.run("tap " + pointOn(g.s, g.p().rnd1, -75, 0) + "\n"), 0) << g.s.errors();
    // Two handlers act on the one click. The answer closes the gate first, giving the first two
    // traces; the outside click then runs too and finds the alpha already 0, hence "before 0".
    EXPECT_EQ(
        tracesFrom(g.s, from),
        (std::vector<std::string>{"before 0.5", "after 0", "bouton false", "before 0", "after 0"}));
    EXPECT_FALSE(g.p().Pcontrol->hasEventListener(rt::EventType::Click, &g.p(),
                                                  &StorePromotion::stageClick));
    // The answer still counts although the click is also treated as outside, so the edition's
    // pages open as usual.
    EXPECT_EQ(g.s.logMentions("webview show"), edition().storeView);
    EXPECT_EQ(g.s.logMentions("open http"), !edition().browserPages.empty());
}

TEST(Gate, TheRightAnswerOpensTheEditionsStorePage) {
    OpenGate g;
    const std::string server = g.server.url();
    ASSERT_EQ(g.s.run("tap opt" + std::to_string(g.p().rnd1) + "Txt\n"), 0) << g.s.errors();
    EXPECT_TRUE(g.s.logged("trace bouton true"));
    EXPECT_EQ(g.p().Pcontrol->parent(), nullptr);
    std::vector<std::string> opened;
    // Keeps only lines that begin with "open " and drops those five characters, which leaves the
    // bare address.
    for (const auto& l : g.s.log())
        if (l.rfind("open ", 0) == 0) opened.push_back(l.substr(5));
    std::vector<std::string> expected;
    for (const auto& path : edition().browserPages) expected.push_back(server + path);
    // Comparing whole lists checks number and order too; editions without a browser page expect an
    // empty list.
    EXPECT_EQ(opened, expected);
    // The browser is only opened: the book fetches no store page itself.
    for (const auto& path : edition().browserPages) EXPECT_FALSE(g.server.wasAsked(path));

    auto& stage = g.s.player().stage();
    if (!edition().storeView) {
        EXPECT_FALSE(g.s.logMentions("webview"));
        EXPECT_EQ(g.p().mCloseButton->parent(), nullptr);
        return;
    }
    // The view leaves 5 % of the stage free on every side: 64 + 1152 + 64 = 1280 across and 40 +
    // 720 + 40 = 800 down. The log carries a placeholder where the token would stand.
    EXPECT_TRUE(g.s.logged(
        "webview show 64,40,1152,720 http://127.0.0.1:1668/<token>"
        "?category=translate_us_eng_learning_games&filter=translate_us_eng_studio_fumbo"));
    // The black backdrop, then the close button at (0, 0), above everything.
    const auto& top = stage.children();
    // Must hold before the indexing below, which counts back from the end; the third child stands
    // for what the two cover.
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(top[top.size() - 1].get(), g.p().mCloseButton.get());
    EXPECT_EQ(top[top.size() - 2].get(), g.p().mRectangle.get());
    EXPECT_EQ(g.p().mCloseButton->x(), 0);
    EXPECT_EQ(g.p().mCloseButton->y(), 0);
    // The button lies in the margin the web view leaves.
    const rt::Rect b = g.p().mCloseButton->getBounds(nullptr);
    EXPECT_LE(b.x + b.width, 64);
    const rt::Rect back = g.p().mRectangle->getBounds(nullptr);
    EXPECT_EQ(back.width, 1280);
    EXPECT_EQ(back.height, 800);

    // Closing leaves the gate closed and the menu as it was.
    ASSERT_EQ(g.s.run("tap mCloseButton\nexpect event webview hide\nexpect absent mCloseButton\n"
                      "expect absent mRectangle\nexpect absent Pcontrol\n"
                      "expect visible moreApps true\ntap moreApps\nexpect exists Pcontrol\n"),
              0)
        << g.s.errors();
}

TEST(StoreView, CategoryFollowsTheFirstDeviceLanguage) {
    if (!edition().storeView) GTEST_SKIP() << "this edition has no store view";
    // The second case settles the rule: pt-BR has no category of its own, and the result is the
    // default one even though fr-FR comes next. Later languages are not tried.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"fr-CA", "en-US"},
         "category=translate_ca_fre_games&filter=translate_ca_fre_studio_fumbo"},
        {{"pt-BR", "fr-FR"},
         "category=translate_us_eng_learning_games&filter=translate_us_eng_studio_fumbo"},
        {{"de-DE"}, "category=translate_de_ger_games&filter=translate_de_ger_studio_fumbo"},
    };
    for (const auto& [languages, query] : cases) {
        SCOPED_TRACE(languages.front());
        OpenGate g(languages);
        ASSERT_EQ(g.s.run("tap opt" + std::to_string(g.p().rnd1) + "Txt\n"), 0) << g.s.errors();
        EXPECT_TRUE(
            g.s.logged("webview show 64,40,1152,720 http://127.0.0.1:1668/<token>?" + query));
    }
}

TEST(StoreView, TheTokenReachesNoLogNorMessage) {
    if (!edition().storeView) GTEST_SKIP() << "this edition has no store view";
    const std::string token = FUMBO_TEST_TOKEN;
    std::ostringstream warnings;
    // Sends the error stream into a buffer while the gate is used, so that messages printed there
    // can be searched as well.
    auto* old = std::cerr.rdbuf(warnings.rdbuf());
    {
        OpenGate g;
        // Takes the longest way round: the store view is opened and closed, a second gate is
        // opened and dismissed, and dump adds the session's state to what is searched.
        g.s.run("tap opt" + std::to_string(g.p().rnd1) +
                "Txt\ntap mCloseButton\n"
                "tap moreApps\ntap 5,795\ndump\n");
        std::cerr.rdbuf(old);
        // Without this check the test could pass for the wrong reason, as a view that never opened
        // would not mention the token either.
        EXPECT_TRUE(g.s.logMentions("webview show"));
        EXPECT_FALSE(g.s.logMentions(token));
        EXPECT_EQ(g.s.errors().find(token), std::string::npos);
        EXPECT_EQ(g.p().url.find(token), std::string::npos);
    }
    std::cerr.rdbuf(old);
    EXPECT_EQ(warnings.str().find(token), std::string::npos);
}

// --- the draws ---

TEST(Gate, DrawsAreUniformAndIndependentOverManyOpenings) {
    OpenGate g;
    constexpr int kOpenings = 3000;
    std::map<std::pair<int, int>, int> seen;
    // Each turn checks the gate that is open, then closes it and opens the next, so every opening
    // contributes one pair of draws.
    for (int n = 0; n < kOpenings; ++n) {
        auto& p = g.p();
        ASSERT_GE(p.rnd1, 1);
        ASSERT_LE(p.rnd1, 3);
        ASSERT_GE(p.rnd2, 0);
        ASSERT_LE(p.rnd2, 2);
        ++seen[{p.rnd1, p.rnd2}];
        const auto& t =
            dynamic_cast<rt::TextField&>(*named(g.s, "opt" + std::to_string(p.rnd1) + "Txt"));
        // Ties the counted numbers to what is on screen: button rnd1 must really show the right
        // answer to question rnd2.
        ASSERT_EQ(t.text(), p.answers[p.rnd2][0]);
        ASSERT_EQ(g.s.run("tap 5,795\ntap moreApps\n"), 0) << g.s.errors();
    }
    // Pearson's chi-squared over the nine (button, question) pairs; 26.1 is
    // its 0.1 % critical value for 8 degrees of freedom.
    const double expected = kOpenings / 9.0;
    double chi2 = 0;
    for (int b = 1; b <= 3; ++b)
        for (int q = 0; q < 3; ++q) {
            // A pair that was never drawn is read as 0 from the map and adds about 333 by itself,
            // far over the limit.
            const double d = seen[{b, q}] - expected;
            chi2 += d * d / expected;
        }
    EXPECT_LT(chi2, 26.1);
}

TEST(Gate, TheSeedRepeatsTheDraws) {
    // Builds a new server and session for each call, so nothing but the seed can carry over
    // between two calls.
    auto draws = [](unsigned seed) {
        TestServer server(online(false));
        SessionOptions o = at(server);
        o.seed = seed;
        Session s(o);
        std::vector<int> out;
        s.run(kMenu + "wait-web 5000\n");
        for (int n = 0; n < 12; ++n) {
            // Packs both draws into one number: rnd1 2 and rnd2 1 give 21. As rnd2 stays below 10,
            // different pairs cannot collide. The values are read before the gate is opened in
            // that turn, so the first entry is the state on the menu.
            out.push_back(s.promotion().rnd1 * 10 + s.promotion().rnd2);
            s.run("tap moreApps\ntap 5,795\n");
        }
        return out;
    };
    EXPECT_EQ(draws(5), draws(5));
    // Guards against a seed that is ignored, which would satisfy the line above just as well.
    EXPECT_NE(draws(5), draws(6));
}

}  // namespace
}  // namespace promotion_test
