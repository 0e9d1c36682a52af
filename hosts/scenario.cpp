/*
 * Replays a text script against a player, one command per line, and turns the outcome into an exit
 * status. Each line is split into words and goes to execute, which moves the player's clock, feeds
 * it input or prints its state, and hands expectations to expect. The player's log lines are
 * written out with their time and also kept in events_, which is what expectations about traces
 * and sounds search. A missed expectation is recorded in status_ and the script goes on, while a
 * thrown Failure ends the run at that line.
 */
#include "hosts/scenario.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "hosts/web.h"

namespace host {

namespace {

// Splits at any white space, carriage return included, so a script with Windows line ends gives
// the same words.
std::vector<std::string> split(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The text of a line after its first n words.
std::string rest(const std::string& line, std::size_t n) {
    // Steps over n words by searching rather than rejoining split words, so the spacing inside the
    // remaining text survives: "expect trace  a  b " with n = 2 gives "a  b". With n = 0 it only
    // trims the line, and a line with too few words gives an empty string.
    std::size_t at = 0;
    for (std::size_t i = 0; i < n; ++i) {
        at = line.find_first_not_of(" \t", at);
        if (at == std::string::npos) return {};
        at = line.find_first_of(" \t", at);
        if (at == std::string::npos) return {};
    }
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) return {};
    std::string r = line.substr(at);
    while (!r.empty() && (r.back() == ' ' || r.back() == '\t' || r.back() == '\r')) r.pop_back();
    return r;
}

// The whole string must be a number: "12px" fails because strtod stops before the end, and "inf"
// or "nan" fail the finite test. On failure v may already have been overwritten, so callers must
// look at the result first.
bool parseNumber(const std::string& s, double& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && std::isfinite(v);
}

// Goes through parseNumber, so "5.0" and "1e3" count as integers (5 and 1000) while "2.5" is
// refused. v is set only on success.
bool parseInt(const std::string& s, long& v) {
    double d;
    if (!parseNumber(s, d) || d != std::floor(d) || std::abs(d) > 1e12) return false;
    v = static_cast<long>(d);
    return true;
}

// Gives at most three decimals without trailing zeros: 1.25 becomes "1.250", then "1.25". The
// tolerance prints 2.0000000001 as "2" instead of exposing rounding noise.
std::string number(double v) {
    if (std::abs(v - std::round(v)) < 1e-9) return std::to_string(std::lround(v));
    std::ostringstream s;
    s.precision(3);
    s << std::fixed << v;
    std::string t = s.str();
    while (t.back() == '0') t.pop_back();
    // The point stops the loop above, so zeros of the whole part are kept: 10.0001 goes from
    // "10.000" to "10." and ends as "10".
    if (t.back() == '.') t.pop_back();
    return t;
}

// Empty items are dropped, so "fr-FR,,en-US," gives two entries and "," gives none, which the
// languages command then refuses.
std::vector<std::string> splitList(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

}  // namespace

// The log handler captures this, so the driver must stay alive and at the same address for as long
// as the player may log through it.
ScenarioDriver::ScenarioDriver(rt::Player& player, std::ostream& out, std::ostream& err)
    : player_(player), out_(out), err_(err) {
    player_.onLog = [this](double t, const std::string& line) {
        // The small addend keeps a time such as 41.9999999999 from printing as 41. The time goes
        // to the output only; events_ holds the bare line, so expectations match without knowing
        // when something happened.
        out_ << static_cast<long>(std::floor(t + 1e-9)) << ' ' << line << '\n';
        events_.push_back(line);
    };
}

int ScenarioDriver::runFile(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        err_ << file.string() << ": cannot read the script\n";
        return ScriptError;
    }
    return run(in);
}

// Reading stops as soon as the player has exited: the remaining lines, expectations included, are
// not run and the status reached so far is returned.
int ScenarioDriver::run(std::istream& script) {
    std::string line;
    while (!player_.exited() && std::getline(script, line)) {
        // Counts blank lines and comments too, so that messages give the line number as an editor
        // shows it.
        ++lineNo_;
        const auto hash = line.find_first_not_of(" \t\r");
        // A # starts a comment only as the first visible character; later in a line it belongs to
        // the command's text.
        if (hash == std::string::npos || line[hash] == '#') continue;
        // Other blanks (a vertical tab, a form feed) leave no word either.
        const std::vector<std::string> words = split(line);
        if (words.empty()) continue;
        try {
            execute(words, line);
        } catch (const Failure& f) {
            // The failure's own status is returned and overrides status_, so a malformed command
            // after a missed expectation ends in ScriptError.
            err_ << "line " << lineNo_ << ": " << f.message << "\n";
            out_.flush();
            return f.status;
        }
    }
    out_.flush();
    return status_;
}

// Reports and records a miss without throwing, so one run can list several. Nothing sets status_
// back afterwards, and a later success does not hide the miss.
void ScenarioDriver::expectFailed(const std::string& line, const std::string& expected,
                                  const std::string& found) {
    err_ << "line " << lineNo_ << ": " << rest(line, 0) << "\n  expected: " << expected
         << "\n  found:    " << found << "\n";
    status_ = ExpectationFailed;
}

// Walks a dotted path one name at a time. In "root.book.page", root is the player's root, book is
// looked up among its descendants, and page among those of book. "stage" and "root" are special
// only as the first name. An empty path, an empty name between dots, an unknown name or a step
// into something that is no container gives null. The pointer is borrowed, so use it before the
// player runs on.
rt::DisplayObject* ScenarioDriver::resolve(const std::string& path) const {
    std::stringstream in(path);
    rt::DisplayObject* at = nullptr;
    bool first = true;
    for (std::string name; std::getline(in, name, '.');) {
        if (name.empty()) return nullptr;
        if (first && name == "stage") {
            at = &player_.stage();
        } else if (first && name == "root") {
            at = player_.root().get();
        } else {
            // A first name that is neither stage nor root is searched from the stage, so scripts
            // can name an object without its full path.
            rt::Container* c = first ? &player_.stage() : (at ? at->asContainer() : nullptr);
            if (!c) return nullptr;
            at = c->findDescendant(name).get();
        }
        if (!at) return nullptr;
        first = false;
    }
    return at;
}

// For commands that cannot go on without the object. The exists and absent expectations call
// resolve directly, because there a missing object is an answer and not a script error.
rt::DisplayObject& ScenarioDriver::object(const std::string& path) const {
    rt::DisplayObject* obj = resolve(path);
    if (!obj) throw Failure{ScriptError, "unknown object \"" + path + "\""};
    return *obj;
}

// A comma decides the reading: "120,45.5" is a point, anything else an object path whose bounds
// give the centre. The point is computed once, at the call, so a gesture does not follow an object
// that moves later. "1,2,3" is refused, since "2,3" is no number.
rt::Point ScenarioDriver::target(const std::string& spec) const {
    if (const auto comma = spec.find(','); comma != std::string::npos) {
        double x = 0, y = 0;
        if (parseNumber(spec.substr(0, comma), x) && parseNumber(spec.substr(comma + 1), y))
            return {x, y};
        throw Failure{ScriptError, "bad point \"" + spec + "\" (expected X,Y)"};
    }
    return object(spec).getBounds(nullptr).centre();
}

int ScenarioDriver::newTouchId() {
    return nextTouch_++;
}

// An object without a timeline reports frame 1 and an empty label, so every printed line has the
// same fields.
std::string ScenarioDriver::describe(rt::DisplayObject& obj, const std::string& path) const {
    auto* clip = dynamic_cast<rt::MovieClip*>(&obj);
    std::ostringstream s;
    s << path << " frame=" << (clip ? clip->currentFrame() : 1)
      << " label=" << (clip ? clip->currentLabel() : "")
      << " visible=" << (obj.visible() ? "true" : "false") << " x=" << number(obj.x())
      << " y=" << number(obj.y()) << " scaleX=" << number(obj.scaleX())
      << " scaleY=" << number(obj.scaleY()) << " alpha=" << number(obj.alpha());
    return s.str();
}

// Prints the object before its children, two spaces deeper per level. The first matching type
// gives the kind, and a clip with a symbol shows the symbol's name instead of "clip".
void ScenarioDriver::dump(rt::DisplayObject& obj, int depth) const {
    std::string kind = "object";
    if (auto* clip = dynamic_cast<rt::MovieClip*>(&obj))
        kind = clip->symbol() ? clip->symbol()->name : "clip";
    else if (dynamic_cast<rt::TextField*>(&obj))
        kind = "text";
    else if (dynamic_cast<rt::Shape*>(&obj))
        kind = "shape";
    else if (auto* d = dynamic_cast<rt::Drawing*>(&obj))
        kind = "drawing " + d->asset().id;
    else if (dynamic_cast<rt::Stage*>(&obj))
        kind = "stage";
    const std::string name = obj.name().empty() ? "-" : obj.name();
    out_ << std::string(2 * depth, ' ') << describe(obj, name) << " (" << kind << ")\n";
    if (auto* c = obj.asContainer())
        for (auto& child : c->children()) dump(*child, depth + 1);
}

// Input is posted to the player as events and then delivered at once, so its effects are there for
// the next script line. Wrong word counts and unreadable arguments throw and end the script.
void ScenarioDriver::execute(const std::vector<std::string>& w, const std::string& line) {
    const std::string& cmd = w[0];
    // The bounds count the command word itself, so need(2, 3) means one or two arguments.
    auto need = [&](std::size_t lo, std::size_t hi) {
        if (w.size() < lo || w.size() > hi)
            throw Failure{ScriptError, "malformed command: " + rest(line, 0)};
    };
    // For durations and counts, hence no negatives; touchId below accepts them because an id is
    // only a label.
    auto integer = [&](const std::string& s) {
        long v;
        if (!parseInt(s, v) || v < 0) throw Failure{ScriptError, "bad number \"" + s + "\""};
        return v;
    };
    auto touchId = [&](const std::string& s) {
        long v;
        if (!parseInt(s, v)) throw Failure{ScriptError, "bad touch point id \"" + s + "\""};
        return static_cast<int>(v);
    };

    if (cmd == "wait") {
        need(2, 2);
        player_.advanceTo(player_.now() + integer(w[1]));
    } else if (cmd == "frames") {
        need(2, 2);
        player_.runFrames(integer(w[1]));
    } else if (cmd == "wait-label") {
        need(2, 3);
        // The limit is relative to the present time, 60000 unless given. A label already showing
        // succeeds without running a frame, and an exit of the player ends the wait without a
        // failure.
        const double limit = player_.now() + (w.size() == 3 ? integer(w[2]) : 60000);
        while (player_.root()->currentLabel() != w[1] && !player_.exited()) {
            // Tests the time of the coming frame before running it, so the wait never runs a frame
            // that lies past the limit.
            if (player_.frameTime(player_.frameCount() + 1) > limit) {
                expectFailed(line, "label " + w[1], "label " + player_.root()->currentLabel());
                // Unlike other missed expectations this one also ends the script, after
                // expectFailed has reported which label was found.
                throw Failure{ExpectationFailed, "gave up waiting for label " + w[1]};
            }
            player_.runFrames(1);
        }
    } else if (cmd == "wait-web") {
        need(1, 2);
        // Frame by frame, each waiting up to a frame's time of real time for
        // the network, until no request waits for its answer.
        const double limit = player_.now() + (w.size() == 2 ? integer(w[1]) : 20000);
        // The real time allowed per frame: 40 ms at 25 frames per second. Answers are delivered
        // before the frame runs, so that frame can already use them. Without a web object the
        // command does nothing, and reaching the limit is not a failure.
        const double frameMs = 1000.0 / player_.fps();
        while (web && web->pending() > 0 && !player_.exited() &&
               player_.frameTime(player_.frameCount() + 1) <= limit) {
            web->deliver(frameMs);
            player_.runFrames(1);
        }
    } else if (cmd == "tap") {
        need(2, 2);
        const rt::Point p = target(w[1]);
        const int id = newTouchId();
        // Begin and end are two separate events with no frame between them. The id and point are
        // captured by value because the calls run later, from the queue.
        player_.post([this, id, p] { player_.touchBegin(id, p); });
        player_.post([this, id, p] { player_.touchEnd(id, p); });
        player_.deliverEvents();
    } else if (cmd == "press" || cmd == "move" || cmd == "release") {
        need(3, 3);
        // The script picks the id, which ties a press to its moves and release on later lines and
        // lets several fingers be down at once.
        const int id = touchId(w[1]);
        const rt::Point p = target(w[2]);
        if (cmd == "press")
            player_.post([this, id, p] { player_.touchBegin(id, p); });
        else if (cmd == "move")
            player_.post([this, id, p] { player_.touchMove(id, p); });
        else
            player_.post([this, id, p] { player_.touchEnd(id, p); });
        player_.deliverEvents();
    } else if (cmd == "drag") {
        need(3, 4);
        const rt::Point from = target(w[1]);
        const rt::Point to = target(w[2]);
        // At least one step, so "drag a b 0" neither divides by zero nor skips the move to the end
        // point.
        const long steps = w.size() == 4 ? std::max(1L, integer(w[3])) : 10;
        const int id = newTouchId();
        player_.post([this, id, from] { player_.touchBegin(id, from); });
        player_.deliverEvents();
        for (long k = 1; k <= steps && !player_.exited(); ++k) {
            player_.runFrames(1);
            // The fraction ends at exactly 1: from x = 0 to 100 in 10 steps the moves go to 10,
            // 20, up to 100. One frame runs before each move, and the touch is ended even when the
            // player exits midway.
            const double f = double(k) / double(steps);
            const rt::Point p{from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
            player_.post([this, id, p] { player_.touchMove(id, p); });
            player_.deliverEvents();
        }
        player_.post([this, id, to] { player_.touchEnd(id, to); });
        player_.deliverEvents();
    } else if (cmd == "mouse") {
        need(3, 3);
        const rt::Point p = target(w[2]);
        const std::string& what = w[1];
        if (what == "down")
            player_.post([this, p] { player_.mouseDown(p); });
        else if (what == "move")
            player_.post([this, p] { player_.mouseMove(p); });
        else if (what == "up")
            player_.post([this, p] { player_.mouseUp(p); });
        else if (what == "click") {
            player_.post([this, p] { player_.mouseDown(p); });
            player_.post([this, p] { player_.mouseUp(p); });
        } else
            throw Failure{ScriptError, "mouse takes down, move, up or click"};
        player_.deliverEvents();
    } else if (cmd == "back") {
        need(1, 1);
        player_.post([this] { player_.keyDown(rt::Key::Back); });
        player_.deliverEvents();
    } else if (cmd == "deactivate" || cmd == "activate") {
        need(1, 1);
        if (cmd == "deactivate")
            player_.post([this] { player_.deactivate(); });
        else
            player_.post([this] { player_.activate(); });
        player_.deliverEvents();
    } else if (cmd == "tilt") {
        need(4, 4);
        double x = 0, y = 0, z = 0;
        if (!parseNumber(w[1], x) || !parseNumber(w[2], y) || !parseNumber(w[3], z))
            throw Failure{ScriptError, "tilt takes three numbers"};
        player_.post([this, x, y, z] { player_.accelerometerUpdate(x, y, z); });
        player_.deliverEvents();
    } else if (cmd == "end-sound") {
        need(2, 2);
        // Having no such playback counts as a missed expectation, so the script continues.
        if (!player_.endSound(w[1])) {
            expectFailed(line, "a playback of " + w[1], "none playing");
        }
        player_.deliverEvents();
    } else if (cmd == "lang") {
        need(2, 2);
        // Changes the primary language and keeps the list; the languages command does the reverse.
        player_.setLanguage(w[1], player_.languages());
    } else if (cmd == "languages") {
        need(2, 2);
        const auto list = splitList(w[1]);
        if (list.empty()) throw Failure{ScriptError, "languages takes a list such as fr-FR,en-US"};
        player_.setLanguage(player_.language(), list);
    } else if (cmd == "mark") {
        need(1, 1);
        // Forgets what was logged so far, so later trace, played, stopped and event expectations
        // see only what follows. Sounds still playing are unaffected.
        events_.clear();
    } else if (cmd == "print") {
        need(2, 2);
        out_ << describe(object(w[1]), w[1]) << '\n';
    } else if (cmd == "dump") {
        need(1, 2);
        dump(w.size() == 2 ? object(w[1]) : static_cast<rt::DisplayObject&>(player_.stage()), 0);
    } else if (cmd == "screenshot") {
        need(2, 2);
        // A missing renderer or a failed write is only reported and leaves the status alone, so
        // the same script can run in a build without pictures.
        if (!screenshot)
            err_ << "line " << lineNo_ << ": no renderer in this build, no screenshot written\n";
        else if (!screenshot(player_, w[1]))
            err_ << "line " << lineNo_ << ": could not write " << w[1] << "\n";
    } else if (cmd == "expect") {
        expect(w, line);
    } else {
        throw Failure{ScriptError, "unknown command \"" + cmd + "\""};
    }
}

// Misuse of an expectation throws and ends the script, whereas a well-formed one that does not
// hold goes through expectFailed.
void ScenarioDriver::expect(const std::vector<std::string>& w, const std::string& line) {
    if (w.size() < 2) throw Failure{ScriptError, "expect what?"};
    const std::string& what = w[1];
    auto need = [&](std::size_t n) {
        if (w.size() != n) throw Failure{ScriptError, "malformed expectation: " + rest(line, 0)};
    };
    // Matches a whole log line exactly, not a part of it, anywhere since the last mark.
    auto logged = [&](const std::string& event) {
        return std::find(events_.begin(), events_.end(), event) != events_.end();
    };
    auto playing = [&](const std::string& key) {
        for (auto& ch : player_.activeSounds())
            if (ch->key() == key) return true;
        return false;
    };
    auto yesNo = [](bool b) { return std::string(b ? "true" : "false"); };

    if (what == "frame" || what == "label") {
        need(4);
        auto* clip = dynamic_cast<rt::MovieClip*>(&object(w[2]));
        if (!clip) throw Failure{ScriptError, w[2] + " is no timeline clip"};
        // Compared as text, so frame 5 must be written "5"; "05" would not match.
        const std::string found =
            what == "frame" ? std::to_string(clip->currentFrame()) : clip->currentLabel();
        if (found != w[3]) expectFailed(line, what + " " + w[3], what + " " + found);
    } else if (what == "visible") {
        need(4);
        if (w[3] != "true" && w[3] != "false")
            throw Failure{ScriptError, "expect visible takes true or false"};
        const bool v = object(w[2]).visible();
        if (yesNo(v) != w[3]) expectFailed(line, "visible " + w[3], "visible " + yesNo(v));
    } else if (what == "exists" || what == "absent") {
        need(3);
        const bool there = resolve(w[2]) != nullptr;
        // One test serves both words: it fails when exists finds nothing and when absent finds
        // something. The trace, played and playing pairs below work the same way.
        if (there != (what == "exists"))
            expectFailed(line, w[2] + (what == "exists" ? " exists" : " absent"),
                         there ? "it exists" : "it is absent");
    } else if (what == "trace" || what == "no-trace") {
        // Taken from the raw line, not from the words, so spacing inside the text must match what
        // was traced.
        const std::string text = rest(line, 2);
        if (text.empty()) throw Failure{ScriptError, "expect " + what + " takes a text"};
        const bool seen = logged("trace " + text);
        if (seen != (what == "trace"))
            expectFailed(line, (what == "trace" ? "trace " : "no trace ") + text,
                         seen ? "it was written" : "it was not written");
    } else if (what == "played" || what == "not-played") {
        need(3);
        // Looks in the log, so a sound that has since ended still counts as played; playing and
        // silent ask the player what is active now.
        const bool seen = logged("play " + w[2]);
        if (seen != (what == "played"))
            expectFailed(line, what + " " + w[2], seen ? "it was played" : "it was not played");
    } else if (what == "stopped") {
        need(3);
        if (!logged("stop " + w[2])) expectFailed(line, "stop " + w[2], "no stop of it");
    } else if (what == "event") {
        const std::string ev = rest(line, 2);
        if (ev.empty()) throw Failure{ScriptError, "expect event takes a log line"};
        if (!logged(ev)) expectFailed(line, ev, "no such event");
    } else if (what == "exited") {
        need(2);
        if (!player_.exited()) expectFailed(line, "exited", "still running");
    } else if (what == "playing" || what == "not-playing") {
        need(3);
        const bool p = playing(w[2]);
        if (p != (what == "playing"))
            expectFailed(line, what + " " + w[2], p ? "it is playing" : "it is not playing");
    } else if (what == "silent") {
        need(2);
        const auto active = player_.activeSounds();
        if (!active.empty()) {
            std::string keys;
            for (auto& ch : active) keys += (keys.empty() ? "" : " ") + ch->key();
            expectFailed(line, "silent", "playing: " + keys);
        }
    } else {
        throw Failure{ScriptError, "unknown expectation \"" + what + "\""};
    }
}

}  // namespace host
