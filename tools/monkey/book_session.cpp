/*
 * Drives the book without a window and throws Failure when a check does not hold. The constructor
 * loads the artwork, reads the sections off the main timeline and starts the player; after that,
 * taps are posted as touch events and delivered by frames, which checks the queue and the book
 * after each step. enter and returnToMenu move between the menu and a section by tapping buttons
 * found on the stage. walkEveryScreen joins these and compares the census at the menu with a
 * baseline, which has to be taken there beforehand.
 */
#include "tools/monkey/book_session.h"

#include <unistd.h>

#include <malloc.h>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

#include "audio/devices.h"
#include "render/cache.h"
#include "render/renderer.h"
#include "shell/book.h"

// Present only in a build with AddressSanitizer: the bytes its allocator
// holds for the program.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

namespace monkey {

namespace {

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

}  // namespace

// --- the layout ---

BookMap BookMap::of(const rt::Library& lib) {
    BookMap m;
    const rt::SymbolDef* root = lib.find(lib.root);
    if (!root) throw Failure("the artwork has no main timeline");
    const auto menu = root->frameOf(m.menuLabel);
    if (!menu) throw Failure("the main timeline has no label " + m.menuLabel);
    m.menuFrame = *menu;
    std::map<int, std::string> labelAt;
    for (const auto& [name, frame] : root->labels) labelAt[frame] = name;
    // Per frame where something begins after the menu: the clip with the
    // most frames beginning there (a story's pages, the bonus's games).
    std::map<int, Section> byFrame;
    for (const rt::Placement& p : root->placements) {
        if (p.kind != rt::Placement::Kind::Symbol || p.from <= m.menuFrame || p.name.empty())
            continue;
        const rt::SymbolDef* s = lib.find(p.symbol);
        // These tests come before byFrame is touched, because indexing it creates an entry and a
        // rejected clip would leave an empty section behind. One-frame clips have nothing to page
        // through.
        if (!s || s->totalFrames < 2) continue;
        Section& sec = byFrame[p.from];
        // A new entry has 0 frames, so the first clip to get here takes it; later ones need
        // strictly more. Clips of 5, 12 and 12 frames leave the second.
        if (s->totalFrames <= sec.frames) continue;
        sec.rootFrame = p.from;
        sec.clip = p.name;
        sec.frames = s->totalFrames;
        auto label = labelAt.find(p.from);
        sec.label = label == labelAt.end() ? std::string() : label->second;
    }
    for (auto& [frame, sec] : byFrame) m.sections.push_back(sec);
    return m;
}

const Section* BookMap::bonus() const {
    for (const Section& s : sections)
        if (!s.story()) return &s;
    return nullptr;
}

std::vector<const Section*> BookMap::stories() const {
    std::vector<const Section*> out;
    for (const Section& s : sections)
        if (s.story()) out.push_back(&s);
    return out;
}

std::string Census::str() const {
    std::ostringstream s;
    s << displayObjects << " display objects, " << listeners << " listeners, " << timers
      << " timers, " << accelerometers << " accelerometers";
    return s.str();
}

std::string Census::changesFrom(const Census& before) const {
    std::ostringstream s;
    const char* sep = "";
    auto field = [&](const char* name, std::size_t was, std::size_t now) {
        if (was == now) return;
        s << sep << name << ' ' << was << " -> " << now;
        sep = ", ";
    };
    field("display objects", before.displayObjects, displayObjects);
    field("listeners", before.listeners, listeners);
    field("timers", before.timers, timers);
    field("accelerometers", before.accelerometers, accelerometers);
    return s.str();
}

std::size_t residentBytes() {
    std::ifstream in("/proc/self/statm");
    std::size_t pages = 0, resident = 0;
    in >> pages >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

std::size_t heapBytes() {
    // A weak symbol that nothing defines has a null address, so this tests whether the sanitizer
    // is linked in. Its allocator replaces malloc, which leaves mallinfo2 without the program's
    // blocks.
    if (__sanitizer_get_current_allocated_bytes) return __sanitizer_get_current_allocated_bytes();
    return mallinfo2().uordblks;
}

bool shownOnStage(const rt::DisplayObject& obj) {
    // The walk has to end at a Stage: an object taken off the display list runs out of parents and
    // counts as not shown, even if it is visible itself.
    const rt::DisplayObject* o = &obj;
    for (; o; o = o->parent()) {
        if (!o->visible()) return false;
        if (dynamic_cast<const rt::Stage*>(o)) return true;
    }
    return false;
}

std::vector<std::shared_ptr<rt::DisplayObject>> targetsOnScreen(rt::Stage& stage) {
    std::vector<std::shared_ptr<rt::DisplayObject>> out;
    auto visit = [&](auto& self, const rt::DisplayPtr& o) -> void {
        // Returning here leaves out the whole subtree, not just this object. mouseChildren below
        // is softer: the container itself may be listed, but nothing it holds.
        if (!o->visible() || o->usedAsMask() || !o->mouseEnabled()) return;
        const std::string& n = o->name();
        const bool clip = dynamic_cast<rt::MovieClip*>(o.get()) != nullptr;
        if (!n.empty() && n != "root" && (startsWith(n, "ACT") || clip)) out.push_back(o);
        if (auto* c = o->asContainer(); c && c->mouseChildren())
            for (const auto& k : c->children()) self(self, k);
    };
    for (const auto& k : stage.children()) visit(visit, k);
    return out;
}

// --- the session ---

std::filesystem::path BookSession::bookAssets() {
    return FUMBO_ASSET_DIR;
}

BookSession::BookSession(const SessionOptions& o) {
    const std::filesystem::path assets = o.assets.empty() ? bookAssets() : o.assets;
    library_ = rt::loadLibrary(assets / "artwork");
    rt::ClassRegistry classes;
    registerBookClasses(classes);
    const auto problems = rt::checkClasses(*library_, classes);
    if (!problems.empty()) throw Failure("the artwork lacks " + problems.front());
    map_ = BookMap::of(*library_);
    rt::PlayerOptions options;
    options.assetRoot = assets;
    options.language = o.language;
    options.seed = o.seed;
    std::unique_ptr<rt::AudioDevice> audio;
    if (o.realSoundLengths)
        audio = audio::makeHeadlessAudio();
    else
        audio = std::make_unique<rt::SilentAudio>(o.soundMs);
    player_ = std::make_unique<rt::Player>(library_, std::move(classes), options, std::move(audio));
    if (o.paintedHitTest)
        render::installDrawingHitTest(*player_, std::make_shared<render::RasterCache>());
    // Before start, because start already runs the scripts of frame 1.
    attachBook(*player_);
    player_->start();
}

BookSession::~BookSession() {
    // The book lets go while the player it was attached to still exists.
    detachBook();
    player_.reset();
}

void BookSession::checkFrame() {
    if (player_->pendingEvents() != 0)
        throw Failure(std::to_string(player_->pendingEvents()) +
                      " events still queued after frame " + std::to_string(player_->frameCount()));
    if (player_->exited()) throw Failure("the book closed (" + where() + ")");
}

void BookSession::frames(long n) {
    if (n <= 0) {
        // Advancing to the present time runs no display frame but delivers what has been posted;
        // tapAt relies on it.
        player_->advanceTo(player_->now());
        checkFrame();
        return;
    }
    for (long i = 0; i < n; ++i) {
        player_->runFrames(1);
        checkFrame();
    }
}

bool BookSession::atMenu() const {
    return player_->root()->currentLabel() == map_.menuLabel;
}

void BookSession::waitForMenu(long limit) {
    for (long n = 0; n < limit && !atMenu(); ++n) frames(1);
    if (!atMenu())
        throw Failure("the menu did not come after " + std::to_string(limit) + " frames");
}

const Section* BookSession::currentSection() const {
    const int f = player_->root()->currentFrame();
    const Section* best = nullptr;
    // Picks the last section beginning at or before f: with starts at 10 and 20, frame 25 gives
    // 20. That alone would also match frames after the section's end, so its clip must be present
    // too.
    for (const Section& s : map_.sections)
        if (s.rootFrame <= f && (!best || s.rootFrame > best->rootFrame)) best = &s;
    if (!best || !sectionClip(*best)) return nullptr;
    return best;
}

std::shared_ptr<rt::MovieClip> BookSession::sectionClip(const Section& s) const {
    return player_->root()->child(s.clip);
}

std::shared_ptr<rt::MovieClip> BookSession::currentPage(const Section& s) const {
    auto clip = sectionClip(s);
    if (!clip) return nullptr;
    for (const auto& k : clip->children())
        if (auto mc = std::dynamic_pointer_cast<rt::MovieClip>(k))
            if (mc->symbol() && !mc->symbol()->className.empty()) return mc;
    return nullptr;
}

std::string BookSession::where() const {
    const rt::MovieClip& r = *player_->root();
    std::string at =
        r.currentLabel().empty() ? "frame " + std::to_string(r.currentFrame()) : r.currentLabel();
    if (const Section* s = currentSection()) {
        auto clip = sectionClip(*s);
        at = s->title() + (s->story() ? " page " : " game ") + std::to_string(clip->currentFrame());
    }
    return at;
}

void BookSession::tapAt(rt::Point p) {
    // Each tap gets an id of its own, shared by its begin and end, so it is not taken for the
    // continuation of an earlier touch. The events run inside frames(0), before this returns.
    const int id = ++nextTouch_;
    rt::Player* pl = player_.get();
    pl->post([pl, id, p] { pl->touchBegin(id, p); });
    pl->post([pl, id, p] { pl->touchEnd(id, p); });
    frames(0);
}

void BookSession::tap(const rt::DisplayObject& obj) {
    tapAt(obj.getBounds(nullptr).centre());
}

std::shared_ptr<rt::DisplayObject> BookSession::find(const std::string& name) const {
    std::shared_ptr<rt::DisplayObject> found;
    auto visit = [&](auto& self, const rt::DisplayPtr& o) -> void {
        // Once found is set, the rest of the walk falls through. Parents come before their
        // children and lower siblings before higher ones; unlike targetsOnScreen, this ignores
        // whether the object takes input.
        if (found || !o->visible()) return;
        if (o->name() == name) {
            found = o;
            return;
        }
        if (auto* c = o->asContainer())
            for (const auto& k : c->children()) self(self, k);
    };
    for (const auto& k : player_->stage().children()) visit(visit, k);
    return found;
}

void BookSession::returnToMenu() {
    // Each round is one frame of waiting or one tap. A story is left by paging back, so its page
    // number counts against the 64 rounds, which also end the loop if a button leads nowhere.
    for (int step = 0; step < 64 && !atMenu(); ++step) {
        const Section* s = currentSection();
        if (!s) {
            frames(1);  // the logo plays on to the menu
            continue;
        }
        auto button = find(s->story() ? "prevBtn" : "iconeHome");
        if (!button) throw Failure("no way back to the menu from " + where());
        tap(*button);
        frames(1);
    }
    if (!atMenu()) throw Failure("the menu did not come back (" + where() + ")");
}

void BookSession::enter(const Section& s) {
    if (!atMenu()) throw Failure("entering " + s.title() + " from " + where());
    // The menu's button of a section is named like the start of its clip
    // ("Histoire002" for "histoire002Clip", "Bonus" for "bonusClip").
    const std::string clip = lower(s.clip);
    std::shared_ptr<rt::DisplayObject> button;
    for (const auto& t : targetsOnScreen(player_->stage())) {
        const std::string n = lower(t->name());
        // Compared in lower case, "histoire002" is a start of "histoire002clip". The section's
        // clip would match its own name, hence n != clip, and names under 3 letters are too short
        // to tell sections apart.
        if (n.size() >= 3 && clip.rfind(n, 0) == 0 && n != clip) {
            button = t;
            break;
        }
    }
    if (button)
        tap(*button);
    else
        player_->root()->gotoAndStop(s.rootFrame);
    frames(1);
    if (player_->root()->currentFrame() != s.rootFrame || !sectionClip(s))
        throw Failure("tapping " + (button ? button->name() : std::string("nothing")) +
                      " at the menu did not open " + s.title() + " (" + where() + ")");
}

Census BookSession::census() const {
    Census c;
    std::vector<const rt::DisplayObject*> stack{&player_->stage()};
    while (!stack.empty()) {
        const rt::DisplayObject* o = stack.back();
        stack.pop_back();
        ++c.displayObjects;
        if (auto* k = const_cast<rt::DisplayObject*>(o)->asContainer())
            for (const auto& child : k->children()) stack.push_back(child.get());
    }
    c.listeners = player_->liveListeners();
    c.timers = player_->liveTimers();
    c.accelerometers = player_->liveAccelerometers();
    return c;
}

void BookSession::tapHotspots() {
    // Collected first, since a tap may change the stage while it is walked. Held weakly, so a
    // hotspot that an earlier tap removed is skipped and not kept alive; ones that appear later
    // are not tapped.
    std::vector<std::weak_ptr<rt::DisplayObject>> spots;
    for (const auto& t : targetsOnScreen(player_->stage()))
        if (t->name().rfind("ACT", 0) == 0) spots.push_back(t);
    for (auto& w : spots)
        if (auto spot = w.lock(); spot && shownOnStage(*spot)) {
            tap(*spot);
            frames(1);
        }
}

void BookSession::walkEveryScreen(const Census& baseline, long framesPerScreen,
                                  const std::function<void()>& play) {
    // Weak references to the screens visited, with their names for the message. A page already
    // open at the call is watched too.
    std::vector<std::pair<std::string, std::weak_ptr<rt::MovieClip>>> left;
    if (const Section* s = currentSection())
        if (auto page = currentPage(*s)) left.emplace_back(where(), page);
    returnToMenu();
    auto atMenuAgain = [&](const std::string& after) {
        // Settling comes before both checks, as effects of the last tap would otherwise count as
        // left over. The census must match exactly: 18 listeners against 17 in baseline is a
        // Failure.
        frames(kMenuSettleFrames);
        for (auto& [what, page] : left)
            if (!page.expired()) throw Failure(what + " still lives back at the menu");
        left.clear();
        const Census now = census();
        if (now != baseline)
            throw Failure("back at the menu after " + after + ": " + now.changesFrom(baseline) +
                          " since the first arrival");
    };
    for (const Section& s : map_.sections) {
        enter(s);
        for (int n = 1; n <= s.frames; ++n) {
            auto clip = sectionClip(s);
            // Stories advance through the next button at the end of the loop; games are set by
            // frame. Either way the check below makes sure n is what shows.
            if (!s.story()) clip->gotoAndStop(n);
            if (clip->currentFrame() != n)
                throw Failure(s.title() + " shows " + std::to_string(clip->currentFrame()) +
                              " where " + std::to_string(n) + " should be");
            // page and clip are shared pointers that end with each round; kept longer, they would
            // hold the page alive and trip the expired check at the menu.
            auto page = currentPage(s);
            if (s.story() && !page)
                throw Failure(s.title() + " page " + std::to_string(n) + " has no page clip");
            const std::string what =
                s.title() + (s.story() ? " page " : " game ") + std::to_string(n);
            if (page) left.emplace_back(what, page);
            frames(framesPerScreen);
            if (play) play();
            if (s.story()) {
                auto next = find("nextBtn");
                if (!next) throw Failure("no next button on " + what);
                tap(*next);
                frames(1);
                // The last page has none after it, so where its button leads is not checked here;
                // returnToMenu covers the case where that is not the menu. If the root has left
                // the section, the || stops before the clip, which may then be gone, is used.
                if (n < s.frames && (player_->root()->currentFrame() != s.rootFrame ||
                                     sectionClip(s)->currentFrame() != n + 1))
                    throw Failure("the next button on " + what + " led to " + where());
            }
        }
        if (!atMenu()) returnToMenu();
        atMenuAgain(s.title());
    }
}

}  // namespace monkey
