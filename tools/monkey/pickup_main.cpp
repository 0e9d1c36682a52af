// The pick-up check: on every story page and bonus game, every object the
// child can drag is let go at points all over the stage, each time on a
// fresh page, and must then either be taken by the page (hidden or gone)
// or be where a finger can pick it up again: a press on what shows of it
// starts a drag of it. A piece lost under another clip would leave a page
// that can never be solved.
//
//   pickup [--columns N] [--rows N] [--assets DIR]
//
// Prints one line per draggable object; a failure names the page, the
// object and the point. Exit status 0 when all held, 1 when not, 2 for
// wrong arguments.
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "tools/monkey/book_session.h"

namespace {

using monkey::BookSession;
using monkey::Section;

constexpr int kFinger = 4242;
// Frames after a release: the page's per-frame checks judge the drop.
constexpr long kSettleFrames = 3;

// The names from the page down to obj ("perso.ACTperso"), or nothing when
// obj is not inside the page or an object on the way has no name.
std::optional<std::string> pathBelow(const rt::DisplayObject& page, const rt::DisplayObject& obj) {
    std::string path;
    for (const rt::DisplayObject* o = &obj; o; o = o->parent()) {
        if (o == &page) return path;
        if (o->name().empty()) return std::nullopt;
        path = path.empty() ? o->name() : o->name() + "." + path;
    }
    return std::nullopt;
}

std::shared_ptr<rt::DisplayObject> resolve(const rt::MovieClip& page, const std::string& path) {
    std::shared_ptr<rt::DisplayObject> at;
    const rt::Container* in = &page;
    std::size_t start = 0;
    while (in) {
        const std::size_t dot = path.find('.', start);
        at = in->getChildByName(path.substr(start, dot == std::string::npos ? dot : dot - start));
        if (!at || dot == std::string::npos) return at;
        start = dot + 1;
        in = at->asContainer();
    }
    return nullptr;
}

bool within(const rt::DisplayObject* hit, const rt::DisplayObject& obj) {
    for (; hit; hit = hit->parent())
        if (hit == &obj) return true;
    return false;
}

// A stage point where a press reaches obj (or something inside it), if any.
std::optional<rt::Point> reachablePoint(rt::Player& player, const rt::DisplayObject& obj) {
    const rt::Rect b = obj.getBounds(nullptr);
    constexpr int kSteps = 9;
    // The centre first, then a grid over the bounds.
    if (within(player.hitTest(b.centre()), obj)) return b.centre();
    for (int i = 0; i < kSteps; ++i)
        for (int j = 0; j < kSteps; ++j) {
            const rt::Point p{b.x + b.width * (i + 0.5) / kSteps,
                              b.y + b.height * (j + 0.5) / kSteps};
            if (within(player.hitTest(p), obj)) return p;
        }
    return std::nullopt;
}

class PickupCheck {
  public:
    PickupCheck(BookSession& book, int columns, int rows)
        : book_(book), columns_(columns), rows_(rows) {}

    int failures = 0;

    void section(const Section& s) {
        book_.returnToMenu();
        book_.enter(s);
        for (int k = 1; k <= s.frames; ++k) page(s, k);
    }

  private:
    rt::Player& player() { return book_.player(); }

    // Shows page k of the section afresh (leaving it first makes it anew).
    std::shared_ptr<rt::MovieClip> freshPage(const Section& s, int k) {
        auto clip = book_.sectionClip(s);
        if (!clip) throw monkey::Failure("no " + s.clip);
        clip->gotoAndStop(k == 1 ? 2 : 1);
        book_.frames(1);
        clip->gotoAndStop(k);
        book_.frames(2);
        auto page = book_.currentPage(s);
        if (!page) throw monkey::Failure("no page on frame " + std::to_string(k) + " of " + s.clip);
        return page;
    }

    // Presses obj where it can be reached and slides a little: whether that
    // drags it (some pages start a drag only on a move).
    bool picksUp(const rt::DisplayObject& obj, rt::Point at) {
        player().touchBegin(kFinger, at);
        player().touchMove(kFinger, {at.x + 2, at.y + 2});
        return player().isDragging(obj);
    }

    void page(const Section& s, int k) {
        auto page = freshPage(s, k);
        const std::string where = s.title() + " page " + std::to_string(k) + " (" +
                                  (page->symbol() ? page->symbol()->className : "?") + ")";
        // The candidates: every named clip the page shows that takes input.
        std::vector<std::string> draggable;
        std::vector<std::string> candidates;
        for (const auto& t : monkey::targetsOnScreen(player().stage()))
            if (auto path = pathBelow(*page, *t)) candidates.push_back(*path);
        for (const std::string& path : candidates) {
            page = freshPage(s, k);
            auto obj = resolve(*page, path);
            if (!obj || !monkey::shownOnStage(*obj)) continue;
            const auto at = reachablePoint(player(), *obj);
            if (!at) continue;
            const bool drags = picksUp(*obj, *at);
            player().touchEnd(kFinger, {at->x + 2, at->y + 2});
            if (drags) draggable.push_back(path);
        }
        for (const std::string& path : draggable) {
            int taken = 0, kept = 0;
            for (int c = 0; c < columns_; ++c)
                for (int r = 0; r < rows_; ++r) {
                    const rt::Rect stage{0, 0, double(player().library()->stage.width),
                                         double(player().library()->stage.height)};
                    const rt::Point to{stage.width * (c + 0.5) / columns_,
                                       stage.height * (r + 0.5) / rows_};
                    switch (letGoAt(s, k, path, to, where)) {
                        case Outcome::Taken:
                            ++taken;
                            break;
                        case Outcome::Kept:
                            ++kept;
                            break;
                        case Outcome::Lost:
                            break;
                    }
                }
            std::cout << where << ": " << path << " let go at " << columns_ * rows_
                      << " points: taken " << taken << ", can be picked up again " << kept << "\n";
        }
    }

    enum class Outcome { Taken, Kept, Lost };

    Outcome letGoAt(const Section& s, int k, const std::string& path, rt::Point to,
                    const std::string& where) {
        auto page = freshPage(s, k);
        auto obj = resolve(*page, path);
        const auto at = obj ? reachablePoint(player(), *obj) : std::nullopt;
        if (!obj || !at || !picksUp(*obj, *at)) return Outcome::Taken;  // not here this time
        constexpr int kSteps = 8;
        for (int i = 1; i <= kSteps; ++i)
            player().touchMove(kFinger, {at->x + (to.x - at->x) * i / kSteps,
                                         at->y + (to.y - at->y) * i / kSteps});
        player().touchEnd(kFinger, to);
        book_.frames(kSettleFrames);
        // The page may have put a fresh object in its place.
        obj = resolve(*page, path);
        if (!obj || !obj->stage() || !monkey::shownOnStage(*obj)) return Outcome::Taken;
        // Left in place for good: the page no longer offers it to a finger.
        using T = rt::EventType;
        if (!obj->hasEventListener(T::TouchBegin) && !obj->hasEventListener(T::TouchMove) &&
            !obj->hasEventListener(T::MouseDown))
            return Outcome::Taken;
        const auto again = reachablePoint(player(), *obj);
        const bool ok = again && picksUp(*obj, *again);
        if (again) player().touchEnd(kFinger, {again->x + 2, again->y + 2});
        book_.frames(kSettleFrames);
        if (ok) return Outcome::Kept;
        const rt::Rect b = obj->getBounds(nullptr);
        const rt::DisplayObject* over = player().hitTest(b.centre());
        std::cout << "FAIL " << where << ": " << path << " let go at (" << to.x << ", " << to.y
                  << ") cannot be picked up again; at its centre (" << b.centre().x << ", "
                  << b.centre().y << ") a press reaches "
                  << (over && !over->name().empty() ? over->name()
                                                    : std::string("an unnamed object"))
                  << "\n";
        ++failures;
        return Outcome::Lost;
    }

    BookSession& book_;
    int columns_, rows_;
};

}  // namespace

int main(int argc, char** argv) {
    int columns = 8, rows = 5;
    monkey::SessionOptions session;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool hasValue = i + 1 < args.size();
        if ((args[i] == "--columns" || args[i] == "--rows") && hasValue) {
            const int v = std::atoi(args[i + 1].c_str());
            if (v < 1 || v > 100) {
                std::cerr << "pickup: " << args[i] << " takes 1 to 100\n";
                return 2;
            }
            (args[i] == "--columns" ? columns : rows) = v;
            ++i;
        } else if (args[i] == "--assets" && hasValue) {
            session.assets = args[++i];
        } else {
            std::cerr << "usage: pickup [--columns N] [--rows N] [--assets DIR]\n";
            return 2;
        }
    }
    try {
        BookSession book(session);
        book.waitForMenu();
        PickupCheck check(book, columns, rows);
        for (const Section& s : book.map().sections) check.section(s);
        book.returnToMenu();
        if (check.failures) {
            std::cout << "pickup: " << check.failures << " objects could not be picked up again\n";
            return 1;
        }
        std::cout << "pickup: every dragged object was taken or can be picked up again\n";
        return 0;
    } catch (const monkey::Failure& f) {
        std::cout << "pickup: " << f.what() << "\n";
        return 1;
    }
}
