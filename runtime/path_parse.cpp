/*
 * Turns path text into polylines in one left-to-right pass. The loop in run picks a command
 * letter, segment reads that command's numbers, and emit or moveTo appends points to the last
 * contour. The current point and the subpath's start are shared by all these steps, so each
 * command depends on those before it having finished. Errors leave by exception, and no partial
 * outline is returned.
 */
#include "runtime/path_parse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace rt {

namespace {

// Good for one run: the result is moved out at the end and the position is not reset. It views the
// caller's text without copying it, so that text must outlive the reader.
class PathReader {
  public:
    PathReader(std::string_view d, std::size_t maxPoints) : d_(d), maxPoints_(maxPoints) {}

    // A letter sets the command; anything else is taken as further numbers for the command in
    // force. Text holding only spaces or commas counts as empty and throws.
    std::vector<PathContour> run() {
        skipSeparators();
        if (atEnd()) throw PathError("empty path");
        char cmd = 0;
        while (true) {
            skipSeparators();
            if (atEnd()) break;
            const char c = d_[pos_];
            if (std::isalpha(static_cast<unsigned char>(c))) {
                cmd = c;
                ++pos_;
                if (out_.empty() && cmd != 'M' && cmd != 'm') fail("a path must begin with M");
                if (cmd == 'Z' || cmd == 'z') {
                    closePath();
                    continue;
                }
                if (std::string_view("MmLlHhVvCcQq").find(cmd) == std::string_view::npos) {
                    fail(std::string("unsupported command '") + cmd + "'");
                }
            } else if (cmd == 0) {
                fail("a path must begin with M");
            } else if (cmd == 'Z' || cmd == 'z') {
                fail("numbers after Z");
            }
            // Numbers without a new letter repeat the last command (a moveto
            // repeats as lineto).
            segment(cmd);
            // Thus "M0 0 10 0" reads as a move to (0,0) and a line to (10,0). The lower-case form
            // stays relative.
            if (cmd == 'M') cmd = 'L';
            if (cmd == 'm') cmd = 'l';
        }
        return std::move(out_);
    }

  private:
    bool atEnd() const { return pos_ >= d_.size(); }

    // Positions are reported counting from 1, at the place reading had reached.
    [[noreturn]] void fail(const std::string& what) const {
        throw PathError(what + " at character " + std::to_string(pos_ + 1));
    }

    void skipSeparators() {
        while (!atEnd() && (std::isspace(static_cast<unsigned char>(d_[pos_])) || d_[pos_] == ','))
            ++pos_;
    }

    // Reading stops where the number does, so "1-2" gives 1 and then -2 without a separator.
    // Nothing is consumed until the value has been accepted, so an error points at the number's
    // start.
    double number() {
        skipSeparators();
        if (atEnd()) fail("missing number");
        std::size_t start = pos_;
        if (d_[pos_] == '+') ++start;  // from_chars takes no plus sign
        double v = 0;
        const auto [ptr, ec] = std::from_chars(d_.data() + start, d_.data() + d_.size(), v);
        if (ec != std::errc() || ptr == d_.data() + start) fail("expected a number");
        // from_chars also accepts the words for infinity and not-a-number; they end here.
        if (!std::isfinite(v)) fail("number out of range");
        pos_ = static_cast<std::size_t>(ptr - d_.data());
        return v;
    }

    // Two separate statements fix the order, x before y, which two calls inside one expression
    // list of arguments would not.
    Point pair(bool relative) {
        const double x = number();
        const double y = number();
        return relative ? Point{cur_.x + x, cur_.y + y} : Point{x, y};
    }

    // Appends to the open contour and moves the current point there. After "M0 0 L9 0 Z L5 5" the
    // last point opens a second contour holding (0,0) and (5,5), and both count toward the limit.
    // A total of exactly maxPoints_ still passes.
    void emit(Point p) {
        if (out_.empty() || out_.back().closed) {
            // Drawing on after Z starts a new subpath at the closed one's start.
            out_.push_back({{start_}, false});
            ++count_;
        }
        if (++count_ > maxPoints_) fail("path too long");
        out_.back().points.push_back(p);
        cur_ = p;
    }

    // "M1 1 M2 2" therefore leaves one contour, starting at (2,2), and the count stays at 1. A
    // closed single point is kept, and the move opens another contour.
    void moveTo(Point p) {
        if (!out_.empty() && out_.back().points.size() == 1 && !out_.back().closed) {
            out_.back().points.front() = p;  // a lone moveto is replaced
        } else {
            out_.push_back({{p}, false});
            if (++count_ > maxPoints_) fail("path too long");
        }
        cur_ = start_ = p;
    }

    void closePath() {
        if (!out_.empty()) {
            PathContour& c = out_.back();
            // A path drawn back to its start before Z would otherwise hold that point twice, since
            // closing already implies the last edge.
            if (c.points.size() > 1 && c.points.back() == c.points.front()) c.points.pop_back();
            c.closed = true;
        }
        cur_ = start_;
    }

    static double dist(Point a, Point b) { return std::hypot(b.x - a.x, b.y - a.y); }
    // The control polygon's length, never shorter than the curve, sets the chord count: 30 units
    // give 8 chords, 400 units stop at 64, and the shortest curve gets 2.
    static int steps(double length) {
        return std::clamp(static_cast<int>(std::ceil(length / 4.0)), 2, 64);
    }

    // Expects a letter that run has already checked; Z never gets here. Reads one set of numbers
    // for it.
    void segment(char cmd) {
        const bool rel = std::islower(static_cast<unsigned char>(cmd));
        switch (cmd) {
            case 'M':
            case 'm':
                moveTo(pair(rel));
                break;
            case 'L':
            case 'l':
                emit(pair(rel));
                break;
            case 'H':
            case 'h': {
                const double x = number();
                emit({rel ? cur_.x + x : x, cur_.y});
                break;
            }
            case 'V':
            case 'v': {
                const double y = number();
                emit({cur_.x, rel ? cur_.y + y : y});
                break;
            }
            case 'C':
            case 'c': {
                // Every pair of a relative curve counts from the curve's start.
                const Point p0 = cur_;
                const Point p1 = pair(rel), p2 = pair(rel), p3 = pair(rel);
                const int n = steps(dist(p0, p1) + dist(p1, p2) + dist(p2, p3));
                // Starts at 1 because p0 is already in the contour; at i = n the weights are 0, 0,
                // 0 and 1, so the curve ends on p3. p0 must be a copy, as emit moves the current
                // point.
                for (int i = 1; i <= n; ++i) {
                    const double t = double(i) / n, u = 1 - t;
                    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, e = t * t * t;
                    emit({a * p0.x + b * p1.x + c * p2.x + e * p3.x,
                          a * p0.y + b * p1.y + c * p2.y + e * p3.y});
                }
                break;
            }
            case 'Q':
            case 'q': {
                const Point p0 = cur_;
                const Point p1 = pair(rel), p2 = pair(rel);
                const int n = steps(dist(p0, p1) + dist(p1, p2));
                // From (0,0) by (10,0) to (10,10) the length is 20, so n is 5; at i = 2, t is 0.4
                // and the point is (6.4, 1.6).
                for (int i = 1; i <= n; ++i) {
                    const double t = double(i) / n, u = 1 - t;
                    emit({u * u * p0.x + 2 * u * t * p1.x + t * t * p2.x,
                          u * u * p0.y + 2 * u * t * p1.y + t * t * p2.y});
                }
                break;
            }
        }
    }

    std::string_view d_;
    std::size_t maxPoints_;
    std::size_t pos_ = 0;
    // Points over all contours together, not per contour.
    std::size_t count_ = 0;
    Point cur_{}, start_{};
    std::vector<PathContour> out_;
};

}  // namespace

std::vector<PathContour> flattenPath(std::string_view data, std::size_t maxPoints) {
    return PathReader(data, maxPoints).run();
}

}  // namespace rt
