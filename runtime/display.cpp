/*
 * Keeps the display tree and works out where its objects lie and what a point hits. Containers
 * hold children by shared pointer while each child points back with a raw parent_, so adding or
 * removing a child changes both sides together. Matrices come from climbing parent_, bounds from
 * descending through children, and getBounds() joins the two. Shapes record drawing commands
 * stamped with the current fill and line style, which hitContent() tests later. Enter-frame
 * listeners go to a table in the player, other events to the object's own.
 */
#include "runtime/display.h"

#include <algorithm>
#include <cmath>

#include "runtime/player.h"

namespace rt {

namespace {
double clampByte(double v) {
    return std::clamp(v, 0.0, 255.0);
}
}  // namespace

std::uint32_t ColorTransform::color() const {
    // Clamping comes before packing, so a channel cannot spill into its neighbour: an offset of
    // 300 packs as 255 and -5 as 0.
    auto c = [](double v) { return static_cast<std::uint32_t>(std::lround(clampByte(v))); };
    return (c(redOffset) << 16) | (c(greenOffset) << 8) | c(blueOffset);
}

void ColorTransform::setColor(std::uint32_t rgb) {
    // The alpha multiplier and offset are left alone, so a faded object stays faded when it is
    // recoloured.
    redMultiplier = greenMultiplier = blueMultiplier = 0;
    redOffset = (rgb >> 16) & 0xff;
    greenOffset = (rgb >> 8) & 0xff;
    blueOffset = rgb & 0xff;
}

// The argument is applied first and this transform to its result. With 0.5 and +10 here and 2 and
// +20 inside, the result is 1 and +20: a value of 100 becomes 220, then 120. Nothing is clamped in
// between.
ColorTransform ColorTransform::concat(const ColorTransform& in) const {
    ColorTransform r;
    r.redMultiplier = redMultiplier * in.redMultiplier;
    r.greenMultiplier = greenMultiplier * in.greenMultiplier;
    r.blueMultiplier = blueMultiplier * in.blueMultiplier;
    r.alphaMultiplier = alphaMultiplier * in.alphaMultiplier;
    r.redOffset = redOffset + redMultiplier * in.redOffset;
    r.greenOffset = greenOffset + greenMultiplier * in.greenOffset;
    r.blueOffset = blueOffset + blueMultiplier * in.blueOffset;
    r.alphaOffset = alphaOffset + alphaMultiplier * in.alphaOffset;
    return r;
}

// --- DisplayObject ---

DisplayObject::~DisplayObject() = default;

Stage* DisplayObject::stage() const {
    const DisplayObject* o = this;
    while (o->parent_) o = o->parent_;
    // The topmost ancestor need not be a Stage; for a detached tree the cast gives null.
    return const_cast<Stage*>(dynamic_cast<const Stage*>(o));
}

void DisplayObject::setRotation(double deg) {
    // fmod leaves a value between -360 and 360 with the sign of deg, so one correction is enough
    // to reach the range above -180 up to 180: 270 becomes -90, and -180 becomes 180.
    deg = std::fmod(deg, 360.0);
    if (deg > 180) deg -= 360;
    if (deg <= -180) deg += 360;
    rotation_ = deg;
    scripted_ = true;
}

void DisplayObject::placeAt(double x, double y, double sx, double sy, double rot, double a) {
    x_ = x;
    y_ = y;
    scaleX_ = sx;
    scaleY_ = sy;
    rotation_ = rot;
    alpha_ = a;
}

Matrix DisplayObject::localMatrix() const {
    return Matrix::compose(x_, y_, scaleX_, scaleY_, rotation_);
}

Matrix DisplayObject::concatenatedMatrix() const {
    Matrix m = localMatrix();
    // Each parent's matrix goes on the left, so the object's own transform is applied first and
    // the outermost ancestor's last.
    for (const DisplayObject* p = parent_; p; p = p->parent_) m = p->localMatrix() * m;
    return m;
}

void DisplayObject::boundsInto(const Matrix& toSpace, BoundsBuilder& bb) const {
    const Rect own = contentBounds();
    if (!own.empty()) {
        const Rect r = toSpace.apply(own);
        bb.add({r.x, r.y});
        bb.add({r.right(), r.bottom()});
    }
    // toSpace already includes this object's matrix, so each child only adds its own on the right.
    // The cast is there because asContainer() is not const.
    if (auto* c = const_cast<DisplayObject*>(this)->asContainer())
        for (const auto& child : c->children())
            child->boundsInto(toSpace * child->localMatrix(), bb);
}

Rect DisplayObject::getBounds(const DisplayObject* space) const {
    const Matrix toStage = concatenatedMatrix();
    // Goes up to stage coordinates and back down into those of space, so the two objects need not
    // be ancestors of one another.
    const Matrix toSpace = space ? space->concatenatedMatrix().inverted() * toStage : toStage;
    BoundsBuilder bb;
    boundsInto(toSpace, bb);
    // With nothing drawn, the result is an empty box at the object's own origin, so its position
    // can still be read.
    if (!bb.any()) {
        const Point p = toSpace.apply(Point{0, 0});
        return {p.x, p.y, 0, 0};
    }
    return bb.rect();
}

bool DisplayObject::hitTestObject(const DisplayObject& other) const {
    return getBounds(nullptr).intersects(other.getBounds(nullptr));
}

void DisplayObject::trace(const std::string& text) const {
    player_->trace(text);
}

void DisplayObject::addListener(EventType type, Object* owner, Handler fn, const ListenerKey* key) {
    // Per-frame checks live in the player's one ordered table, so that they
    // run in registration order whether or not the object is on the display.
    if (type == EventType::EnterFrame)
        player_->enterFrameTable().add(type, this, owner, std::move(fn), key);
    else
        Object::addListener(type, owner, std::move(fn), key);
}

void DisplayObject::removeListener(EventType type, const ListenerKey& key) {
    // The player's table is shared by many objects, so this is passed as the target to leave other
    // objects' listeners with the same key alone.
    if (type == EventType::EnterFrame)
        player_->enterFrameTable().remove(type, key, this);
    else
        Object::removeListener(type, key);
}

bool DisplayObject::hasListener(EventType type, const ListenerKey& key) const {
    if (type == EventType::EnterFrame) return player_->enterFrameTable().has(type, key, this);
    return Object::hasListener(type, key);
}

bool DisplayObject::hasListener(EventType type) const {
    if (type == EventType::EnterFrame) return player_->enterFrameTable().has(type, this);
    return Object::hasListener(type);
}

// --- Container ---

Container::~Container() {
    // A child may outlive its container through another shared pointer, and its raw parent_ would
    // then dangle.
    for (auto& c : children_) c->parent_ = nullptr;
}

DisplayPtr Container::getChildAt(int index) const {
    if (index < 0 || index >= numChildren()) return nullptr;
    return children_[index];
}

DisplayPtr Container::getChildByName(const std::string& name) const {
    for (const auto& c : children_)
        if (c->name() == name) return c;
    return nullptr;
}

int Container::getChildIndex(const DisplayObject& child) const {
    for (int i = 0; i < numChildren(); ++i)
        if (children_[i].get() == &child) return i;
    return -1;
}

bool Container::contains(const DisplayObject& obj) const {
    // Climbs from obj towards the root, so the cost depends on depth and not on the number of
    // children.
    for (const DisplayObject* o = &obj; o; o = o->parent())
        if (o == this) return true;
    return false;
}

DisplayPtr Container::findDescendant(const std::string& name) const {
    for (const auto& c : children_) {
        if (c->name() == name) return c;
        // A child's whole subtree is searched before its next sibling, so a deep match under the
        // first child wins over the second child itself.
        if (auto* cc = c->asContainer())
            if (auto found = cc->findDescendant(name)) return found;
    }
    return nullptr;
}

void Container::addChild(const DisplayPtr& child) {
    addChildAt(child, numChildren());
}

void Container::addChildAt(const DisplayPtr& child, int index) {
    if (!child || child.get() == this) return;
    if (auto* cc = child->asContainer(); cc && cc->contains(*this)) return;  // no cycles
    // child may refer to an element of the very list erased from below, so only this copy is used
    // after that.
    DisplayPtr keep = child;
    if (child->parent_) {
        Container* old = child->parent_;
        const int at = old->getChildIndex(*child);
        old->children_.erase(old->children_.begin() + at);
        // index counts positions before the removal, so taking the child out from below it shifts
        // it by one. In A, B, C, adding A again at 3 inserts at 2 and gives B, C, A.
        if (old == this && at < index) --index;
    }
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, keep);
    keep->parent_ = this;
}

void Container::removeChild(const DisplayObject& child) {
    // An object that is no child here gives -1, which removeChildAt() ignores.
    removeChildAt(getChildIndex(child));
}

void Container::removeChildAt(int index) {
    if (index < 0 || index >= numChildren()) return;
    DisplayPtr keep = children_[index];  // may be the last reference
    children_.erase(children_.begin() + index);
    keep->parent_ = nullptr;
}

void Container::removeChildren() {
    std::vector<DisplayPtr> old;
    // The list is emptied before any child is let go, so a child destroyed at the end of this call
    // no longer appears in it.
    old.swap(children_);
    for (auto& c : old) c->parent_ = nullptr;
}

void Container::setChildIndex(const DisplayObject& child, int index) {
    const int at = getChildIndex(child);
    if (at < 0) return;
    // Here index is the final position, unlike in addChildAt(): moving A to 1 in A, B, C gives B,
    // A, C. The early return above guarantees at least one child, which keeps the clamp's range
    // valid.
    index = std::clamp(index, 0, numChildren() - 1);
    if (index == at) return;
    DisplayPtr keep = children_[at];
    children_.erase(children_.begin() + at);
    children_.insert(children_.begin() + index, keep);
}

// --- Shape ---

void Shape::beginFill(std::uint32_t color, double alpha) {
    fill_ = color;
    fillAlpha_ = alpha;
    filling_ = true;
}

void Shape::endFill() {
    // The colour stays stored; later commands are merely recorded as not filled.
    filling_ = false;
}

void Shape::lineStyle(double width, std::uint32_t color) {
    strokeWidth_ = width;
    stroke_ = color;
}

void Shape::add(Command c) {
    // The style is copied into each command, so later changes of fill or line affect only what is
    // drawn after them.
    c.fill = fill_;
    c.fillAlpha = fillAlpha_;
    c.filled = filling_;
    c.stroke = stroke_;
    c.strokeWidth = strokeWidth_;
    const double pad = c.strokeWidth / 2;
    if (c.kind == Command::Kind::Polygon) {
        for (const Point& p : c.points) bounds_.add(p);
    } else {
        // Half the outline lies outside the box: a circle at (50, 50) with radius 10 and line
        // width 4 has bounds from 38 to 62 both ways.
        bounds_.add({c.box.x - pad, c.box.y - pad});
        bounds_.add({c.box.right() + pad, c.box.bottom() + pad});
    }
    commands_.push_back(std::move(c));
}

namespace {
Shape::Command command(Shape::Command::Kind kind, Rect box, double radius = 0) {
    Shape::Command c;
    c.kind = kind;
    c.box = box;
    c.radius = radius;
    return c;
}
}  // namespace

void Shape::drawRect(double x, double y, double w, double h) {
    add(command(Command::Kind::Rect, {x, y, w, h}));
}

void Shape::drawRoundRect(double x, double y, double w, double h, double radius) {
    add(command(Command::Kind::RoundRect, {x, y, w, h}, radius));
}

void Shape::drawCircle(double cx, double cy, double r) {
    add(command(Command::Kind::Circle, {cx - r, cy - r, 2 * r, 2 * r}));
}

void Shape::drawEllipse(double x, double y, double w, double h) {
    add(command(Command::Kind::Ellipse, {x, y, w, h}));
}

void Shape::drawPolygon(std::vector<Point> points) {
    BoundsBuilder bb;
    for (const Point& p : points) bb.add(p);
    Command c = command(Command::Kind::Polygon, bb.rect());
    c.points = std::move(points);
    add(std::move(c));
}

void Shape::clear() {
    commands_.clear();
    bounds_ = {};
    // Redrawing the same number of commands after a clear would look unchanged by count alone.
    // Fill and line style survive the clear.
    ++generation_;
}

namespace {
// Even-odd test: counts the edges crossed by a ray from p towards larger x, an odd count being
// inside. The strict comparisons count a shared corner once and skip level edges, so the division
// is never by zero. For (5, 5) in a square from 0 to 10, only the edge at x = 10 counts.
bool insidePolygon(const std::vector<Point>& pts, Point p) {
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Point a = pts[i], b = pts[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            in = !in;
    }
    return in;
}
}  // namespace

bool Shape::hitContent(Point p) const {
    for (const Command& c : commands_) {
        switch (c.kind) {
            case Command::Kind::Rect:
            case Command::Kind::RoundRect:
                if (c.box.contains(p)) return true;
                break;
            case Command::Kind::Circle:
            case Command::Kind::Ellipse: {
                const double rx = c.box.width / 2, ry = c.box.height / 2;
                if (rx <= 0 || ry <= 0) break;
                // Scales the ellipse to a unit circle, which is why empty radii are skipped above.
                // In a 20 by 10 box at the origin, (10, 9) gives 0.64 and hits, while (18, 9)
                // gives 1.28 and misses.
                const double dx = (p.x - c.box.x - rx) / rx, dy = (p.y - c.box.y - ry) / ry;
                if (dx * dx + dy * dy <= 1) return true;
                break;
            }
            case Command::Kind::Polygon:
                if (c.points.size() >= 3 && insidePolygon(c.points, p)) return true;
                break;
        }
    }
    return false;
}

bool Drawing::hitContent(Point p) const {
    if (!contentBounds().contains(p)) return false;
    const auto& test = player().drawingHitTest;
    // The box is tested first, and it decides alone when the player has no finer test set.
    return !test || test(*asset_, p);
}

std::optional<std::pair<int, int>> Bitmap::pngSize(const std::vector<unsigned char>& b) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes cover the signature, the first chunk's length and type, and the big-endian width
    // and height at 16 and 20.
    if (b.size() < 24 || !std::equal(sig, sig + 8, b.begin())) return std::nullopt;
    if (!(b[12] == 'I' && b[13] == 'H' && b[14] == 'D' && b[15] == 'R')) return std::nullopt;
    auto be32 = [&](std::size_t at) {
        return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
               (std::uint32_t(b[at + 2]) << 8) | std::uint32_t(b[at + 3]);
    };
    const std::uint32_t w = be32(16), h = be32(20);
    // The upper limit also keeps the conversion to int in range.
    if (w == 0 || h == 0 || w > 16384 || h > 16384) return std::nullopt;
    return std::pair<int, int>{int(w), int(h)};
}

}  // namespace rt
