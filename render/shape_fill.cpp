#include "render/shape_fill.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/raster.h"

namespace render {

namespace {

using Command = rt::Shape::Command;

// Curves are cut into chords that stray at most this far from them (half
// of it either side, see arc), so that the coverage of a curved edge is
// within a level or two of its true area and no circle shows facets.
constexpr double kTolerance = 1.0 / 64;  // pixels
// Each pixel row is cut into strips at every corner in it, in which the
// non-zero rule is settled once; where outlines cross in a strip it is
// halved, down to strips of 1/2^kCrossingDepth of a row, so that coverage
// is approximate only in those around a crossing.
constexpr int kCrossingDepth = 4;
// Most chords one arc is cut into, whatever its size.
constexpr int kMaxChords = 4096;

using Contour = std::vector<rt::Point>;

// The largest factor by which the map stretches a length (its largest
// singular value): chords are cut for the most stretched direction.
double largestStretch(const rt::Matrix& m) {
    const double f = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
    const double det = m.a * m.d - m.b * m.c;
    return std::sqrt((f + std::sqrt(std::max(0.0, f * f - 4 * det * det))) / 2);
}

// Appends the arc of the ellipse of radii rx, ry about centre from angle
// `from` to angle `to` (radians, growing clockwise on screen, as y grows
// downwards), both ends included; scale gives pixels per unit.
void arc(Contour& out, rt::Point centre, double rx, double ry, double from, double to,
         double scale) {
    const double radius = std::max(rx, ry) * scale;
    const double sweep = std::abs(to - from);
    int n = int(std::ceil(sweep / (M_PI / 2)));  // at least one chord a quarter turn
    if (radius > kTolerance) {
        const double step = 2 * std::acos(1 - kTolerance / radius);
        n = std::max(n, int(std::min<double>(kMaxChords, std::ceil(sweep / step))));
    }
    n = std::max(n, 1);
    // Corners a little outside the curve and chords' middles as far inside
    // it, so that the chords stray half as far and cover as much as it.
    const double grow = 1 + (1 - std::cos(sweep / n / 2)) / 2;
    for (int i = 0; i <= n; ++i) {
        const double t = from + (to - from) * i / n;
        out.push_back({centre.x + rx * grow * std::cos(t), centre.y + ry * grow * std::sin(t)});
    }
}

// The outline of a command as one closed polygon in shape units, without
// repeated points; empty when it draws nothing.
Contour outlineOf(const Command& c, double scale) {
    using Kind = Command::Kind;
    const rt::Rect& b = c.box;
    Contour out;
    switch (c.kind) {
        case Kind::Rect:
            out = {{b.x, b.y}, {b.right(), b.y}, {b.right(), b.bottom()}, {b.x, b.bottom()}};
            break;
        case Kind::RoundRect: {
            const double r =
                std::clamp(c.radius, 0.0, std::max(0.0, std::min(b.width, b.height) / 2));
            arc(out, {b.right() - r, b.y + r}, r, r, -M_PI / 2, 0, scale);
            arc(out, {b.right() - r, b.bottom() - r}, r, r, 0, M_PI / 2, scale);
            arc(out, {b.x + r, b.bottom() - r}, r, r, M_PI / 2, M_PI, scale);
            arc(out, {b.x + r, b.y + r}, r, r, M_PI, 3 * M_PI / 2, scale);
            break;
        }
        case Kind::Circle:
        case Kind::Ellipse:
            if (b.width <= 0 || b.height <= 0) return {};
            arc(out, b.centre(), b.width / 2, b.height / 2, 0, 2 * M_PI, scale);
            break;
        case Kind::Polygon:
            if (c.points.size() < 2) return {};
            out = c.points;
            break;
    }
    out.erase(std::unique(out.begin(), out.end()), out.end());
    while (out.size() > 1 && out.front() == out.back()) out.pop_back();
    return out;
}

double signedArea(const Contour& c) {
    double a = 0;
    for (std::size_t i = 0, j = c.size() - 1; i < c.size(); j = i++)
        a += c[j].x * c[i].y - c[i].x * c[j].y;
    return a / 2;
}

// One edge of an outline in pixels, top to bottom.
struct Edge {
    double x0, y0, x1, y1;  // y0 < y1
    double dxdy;
    int dir;  // +1 where the outline runs downwards, -1 upwards
    double xAt(double y) const { return x0 + (y - y0) * dxdy; }
};

// The edges of closed outlines mapped to pixels, and their painting.
class Scanner {
  public:
    explicit Scanner(const rt::Matrix& m) : m_(m) {}

    void clear() { edges_.clear(); }

    void add(const Contour& c) {
        for (std::size_t i = 0; i < c.size(); ++i) {
            const rt::Point p = m_.apply(c[i]), q = m_.apply(c[(i + 1) % c.size()]);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(q.x) ||
                !std::isfinite(q.y) || p.y == q.y)
                continue;  // a flat edge changes no winding
            if (p.y < q.y)
                edges_.push_back({p.x, p.y, q.x, q.y, (q.x - p.x) / (q.y - p.y), 1});
            else
                edges_.push_back({q.x, q.y, p.x, p.y, (p.x - q.x) / (p.y - q.y), -1});
        }
    }

    // Adds a convex piece of an outline of a width turned so that it winds
    // as every other piece: the pieces overlap, and the non-zero rule fills
    // their union.
    void addPiece(Contour c) {
        if (signedArea(c) < 0) std::reverse(c.begin(), c.end());
        add(c);
    }

    // The coverage (0..255) of every pixel of width x height the outlines
    // reach, row by row: span(y, x, n, coverage) for n pixels from x.
    template <class Span>
    void scan(int width, int height, Span&& span) {
        if (edges_.empty() || width <= 0 || height <= 0) return;
        std::sort(edges_.begin(), edges_.end(),
                  [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
        double bottom = edges_.front().y1;
        for (const Edge& e : edges_) bottom = std::max(bottom, e.y1);
        const int y0 = int(std::clamp(std::floor(edges_.front().y0), 0.0, double(height)));
        const int y1 = int(std::clamp(std::ceil(bottom), 0.0, double(height)));
        // Left all zero after every row, so kept from one outline to the next.
        if (acc_.size() < std::size_t(width) + 2) acc_.assign(std::size_t(width) + 2, 0.0);
        if (cover_.size() < std::size_t(width)) cover_.resize(std::size_t(width));
        active_.clear();
        std::size_t next = 0;
        while (next < edges_.size() && edges_[next].y0 < y0) active_.push_back(next++);
        for (int y = y0; y < y1; ++y) {
            while (next < edges_.size() && edges_[next].y0 < y + 1) active_.push_back(next++);
            std::erase_if(active_, [&](std::size_t i) { return edges_[i].y1 <= y; });
            if (active_.empty()) continue;
            lo_ = width + 1;
            hi_ = -1;
            scanRow(y, width);
            if (hi_ < lo_) continue;
            const int end = std::min(hi_, width - 1);
            double sum = 0;
            for (int x = lo_; x <= end; ++x) {
                sum += acc_[std::size_t(x)];
                cover_[std::size_t(x)] = (unsigned char)(std::clamp(sum, 0.0, 1.0) * 255 + 0.5);
            }
            std::fill(acc_.begin() + lo_, acc_.begin() + hi_ + 1, 0.0);
            if (end >= lo_) span(y, lo_, end - lo_ + 1, cover_.data() + lo_);
        }
    }

  private:
    struct Piece {
        double xm, xa, xb;
        std::size_t edge;
        int dir;
    };

    // Accumulates one pixel row's coverage, strip by strip between the
    // corners in the row.
    void scanRow(int y, int width) {
        cuts_.clear();
        cuts_.push_back(y);
        cuts_.push_back(y + 1);
        for (std::size_t i : active_) {
            const Edge& e = edges_[i];
            if (e.y0 > y && e.y0 < y + 1) cuts_.push_back(e.y0);
            if (e.y1 > y && e.y1 < y + 1) cuts_.push_back(e.y1);
        }
        std::sort(cuts_.begin(), cuts_.end());
        cuts_.erase(std::unique(cuts_.begin(), cuts_.end()), cuts_.end());
        for (std::size_t k = 0; k + 1 < cuts_.size(); ++k)
            scanStrip(cuts_[k], cuts_[k + 1], 0, width);
    }

    // One strip from ya to yb that every edge in it crosses whole: its
    // edges left to right with the winding between them. Only an edge
    // between winding zero and not is an outline of what is filled; each
    // adds the area to its right (or takes it away), which the running sum
    // over the row turns into cover. Where edges cross in the strip their
    // order changes, so it is halved until they cross in strips of at most
    // 1/2^kCrossingDepth of a row.
    void scanStrip(double ya, double yb, int depth, int width) {
        const double ym = (ya + yb) / 2;
        pieces_.clear();
        for (std::size_t i : active_) {
            const Edge& e = edges_[i];
            if (e.y0 >= ym || e.y1 <= ym) continue;
            const double xa = e.xAt(ya), xb = e.xAt(yb);
            pieces_.push_back({(xa + xb) / 2, xa, xb, i, e.dir});
        }
        std::sort(pieces_.begin(), pieces_.end(), [](const Piece& a, const Piece& b) {
            return a.xm < b.xm || (a.xm == b.xm && a.edge < b.edge);
        });
        if (depth < kCrossingDepth) {
            for (std::size_t i = 0; i + 1 < pieces_.size(); ++i) {
                const Piece &p = pieces_[i], &q = pieces_[i + 1];
                if (p.xa > q.xa + 1e-9 || p.xb > q.xb + 1e-9) {
                    scanStrip(ya, ym, depth + 1, width);
                    scanStrip(ym, yb, depth + 1, width);
                    return;
                }
            }
        }
        int winding = 0;
        for (const Piece& p : pieces_) {
            const int left = winding;
            winding += p.dir;
            if ((left == 0) != (winding == 0))
                accumulate(p.xa, p.xb, yb - ya, left == 0 ? 1.0 : -1.0, width);
        }
    }

    // Adds sign times the area right of the line from xa to xb over a strip
    // of height h, column by column: the part of each column right of the
    // line to that column, the rest of the strip to the next one.
    void accumulate(double xa, double xb, double h, double sign, int width) {
        if (!std::isfinite(xa) || !std::isfinite(xb)) return;  // coordinates out of all range
        double x0 = std::min(xa, xb), x1 = std::max(xa, xb);
        if (x1 <= 0) {
            add(0, sign * h);
            return;
        }
        if (x0 >= width) {
            hi_ = std::max(hi_, width);  // what it closes reaches the right edge
            return;
        }
        if (x1 - x0 < 1e-9) {
            const int c = int(x0);
            const double right = h * (c + 1 - x0);
            add(c, sign * right);
            add(c + 1, sign * (h - right));
            return;
        }
        const double perX = h / (x1 - x0);
        if (x0 < 0) {
            add(0, sign * perX * -x0);
            x0 = 0;
        }
        x1 = std::min(x1, double(width));
        for (int c = int(x0); c < width && c < x1; ++c) {
            const double u0 = std::max(x0, double(c)), u1 = std::min(x1, c + 1.0);
            const double dh = (u1 - u0) * perX;
            const double right = dh * (c + 1 - (u0 + u1) / 2);
            add(c, sign * right);
            add(c + 1, sign * (dh - right));
        }
    }

    void add(int c, double v) {
        acc_[std::size_t(c)] += v;
        lo_ = std::min(lo_, c);
        hi_ = std::max(hi_, c);
    }

    rt::Matrix m_;
    std::vector<Edge> edges_;
    std::vector<std::size_t> active_;
    std::vector<double> cuts_;
    std::vector<Piece> pieces_;
    std::vector<double> acc_;
    std::vector<unsigned char> cover_;
    int lo_ = 0, hi_ = -1;
};

// The outline of width w (in shape units) along a closed polygon: a
// rectangle along every side and, at every corner, the wedge of a disc
// that closes the gap on the outer side (a round join). A polygon shrunk to
// one point gives a dot, as a round cap does.
void strokeOf(Scanner& s, const Contour& outline, double w, double scale) {
    const double h = w / 2;
    if (outline.size() == 1) {
        Contour dot;
        arc(dot, outline[0], h, h, 0, 2 * M_PI, scale);
        dot.pop_back();
        s.addPiece(std::move(dot));
        return;
    }
    const std::size_t n = outline.size();
    auto direction = [&](std::size_t i) {
        const rt::Point a = outline[i], b = outline[(i + 1) % n];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        return rt::Point{(b.x - a.x) / len, (b.y - a.y) / len};
    };
    for (std::size_t i = 0; i < n; ++i) {
        const rt::Point a = outline[i], b = outline[(i + 1) % n];
        const rt::Point d = direction(i), d2 = direction((i + 1) % n);
        const rt::Point off{-d.y * h, d.x * h};
        s.addPiece({{a.x + off.x, a.y + off.y},
                    {b.x + off.x, b.y + off.y},
                    {b.x - off.x, b.y - off.y},
                    {a.x - off.x, a.y - off.y}});
        const double turn = std::atan2(d.x * d2.y - d.y * d2.x, d.x * d2.x + d.y * d2.y);
        if (std::abs(turn) < 1e-9) continue;
        const double start = std::atan2(d.y, d.x) - std::copysign(M_PI / 2, turn);
        Contour wedge{b};
        arc(wedge, b, h, h, start, start + turn, scale);
        s.addPiece(std::move(wedge));
    }
}

// Paints each command's fill, then its outline, through
// blend(y, x, n, coverage, colour, alpha).
template <class Blend>
void paint(int width, int height, const Command* begin, const Command* end, const rt::Matrix& m,
           Blend&& blend) {
    if (begin == end || width <= 0 || height <= 0) return;
    const double det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || std::abs(det) < 1e-12 || !std::isfinite(m.tx) ||
        !std::isfinite(m.ty))
        return;  // a map that flattens everything shows nothing
    const double scale = largestStretch(m);
    Scanner s(m);
    for (const Command* c = begin; c != end; ++c) {
        const Contour outline = outlineOf(*c, scale);
        if (outline.empty()) continue;
        if (c->filled && outline.size() > 2) {
            s.clear();
            s.add(outline);
            s.scan(width, height, [&](int y, int x, int n, const unsigned char* cover) {
                blend(y, x, n, cover, c->fill, c->fillAlpha);
            });
        }
        if (c->strokeWidth > 0 && std::isfinite(c->strokeWidth)) {
            s.clear();
            strokeOf(s, outline, c->strokeWidth, scale);
            s.scan(width, height, [&](int y, int x, int n, const unsigned char* cover) {
                blend(y, x, n, cover, c->stroke, 1.0);
            });
        }
    }
}

}  // namespace

void paintShapes(std::uint32_t* argb, int width, int height, int stride, const Command* begin,
                 const Command* end, const rt::Matrix& toPixels) {
    paint(width, height, begin, end, toPixels,
          [&](int y, int x, int n, const unsigned char* cover, std::uint32_t rgb, double alpha) {
              const double opacity = alpha >= 0 ? std::min(alpha, 1.0) : 0.0;  // NaN: none
              const unsigned a = unsigned(opacity * 255 + 0.5);
              if (a == 0) return;
              auto pm = [a](std::uint32_t ch) { return (ch * a + 127) / 255; };
              const std::uint32_t src = (a << 24) | (pm((rgb >> 16) & 0xff) << 16) |
                                        (pm((rgb >> 8) & 0xff) << 8) | pm(rgb & 0xff);
              std::uint32_t* row = argb + std::size_t(y) * std::size_t(stride) + x;
              for (int i = 0; i < n; ++i) {
                  if (!cover[i]) continue;
                  const std::uint32_t px = cover[i] == 255 ? src : scalePixel(src, cover[i]);
                  const unsigned keep = 255 - (px >> 24);
                  row[i] = keep ? px + scalePixel(row[i], keep) : px;
              }
          });
}

void paintCoverage(unsigned char* alpha, int width, int height, int stride, const Command* begin,
                   const Command* end, const rt::Matrix& toPixels) {
    paint(width, height, begin, end, toPixels,
          [&](int y, int x, int n, const unsigned char* cover, std::uint32_t, double) {
              unsigned char* row = alpha + std::size_t(y) * std::size_t(stride) + x;
              for (int i = 0; i < n; ++i)
                  row[i] = (unsigned char)(cover[i] + (row[i] * (255u - cover[i]) + 127) / 255);
          });
}

}  // namespace render
