// Plain geometry: points, rectangles and 2D affine matrices.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt {

struct Point {
    double x = 0;
    double y = 0;
    // Exact comparison without tolerance: values reached by different arithmetic may compare
    // unequal.
    bool operator==(const Point&) const = default;
};

struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    // Both sides must be zero or less, so a line of width 0 and height 10 is not empty.
    bool empty() const { return width <= 0 && height <= 0; }
    Point centre() const { return {x + width / 2, y + height / 2}; }
    bool contains(Point p) const {
        // All four edges are inside, so a point on the border shared by two rectangles is in both.
        return p.x >= x && p.x <= right() && p.y >= y && p.y <= bottom();
    }
    bool intersects(const Rect& o) const {
        // Rectangles that only touch at an edge or corner count as intersecting.
        return x <= o.right() && o.x <= right() && y <= o.bottom() && o.y <= bottom();
    }
    bool operator==(const Rect&) const = default;
};

// Accumulates points into a bounding box; empty until the first point.
struct BoundsBuilder {
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    void add(Point p) {
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // The infinities start with min above max, so this is false until a point is added. A single
    // point gives true and a rectangle of zero size at that point.
    bool any() const { return minX <= maxX; }
    Rect rect() const { return any() ? Rect{minX, minY, maxX - minX, maxY - minY} : Rect{}; }
};

// Affine matrix mapping (x, y) to (a x + c y + tx, b x + d y + ty).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    // Scale, then rotate (degrees, clockwise on screen), then translate.
    static Matrix compose(double x, double y, double sx, double sy, double rotationDeg) {
        const double r = rotationDeg * M_PI / 180.0;
        const double cs = std::cos(r), sn = std::sin(r);
        // The columns are the scaled and turned axes. With sx 2 and a rotation of 90, a is about 0
        // and b is 2, so (1, 0) lands at (0, 2), below the origin where y grows downwards.
        return {cs * sx, sn * sx, -sn * sy, cs * sy, x, y};
    }
    // this * o: apply o first, then this.
    Matrix operator*(const Matrix& o) const {
        // Order matters: translation(10, 0) times a scale of 2 takes x = 3 to 16, while the
        // reverse order takes it to 26.
        return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
                b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Matrix inverted() const {
        const double det = a * d - b * c;
        // A matrix that flattens the plane, such as one with a scale of 0, has no inverse. The
        // all-zero result sends every point to (0, 0) and avoids dividing by zero.
        if (std::abs(det) < 1e-12) return {0, 0, 0, 0, 0, 0};
        const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The offset is undone through the inverted linear part: for scale 2 and tx 10, ia is 0.5
        // and the new tx is -5, so 16 goes back to 3.
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    Rect apply(const Rect& r) const {
        // The result is the upright box around the four mapped corners, so it grows under
        // rotation: a unit square turned by 45 degrees gives a box about 1.41 wide.
        BoundsBuilder bb;
        bb.add(apply(Point{r.x, r.y}));
        bb.add(apply(Point{r.right(), r.y}));
        bb.add(apply(Point{r.x, r.bottom()}));
        bb.add(apply(Point{r.right(), r.bottom()}));
        return bb.rect();
    }
};

}  // namespace rt
