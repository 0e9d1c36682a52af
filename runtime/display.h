// The display tree: display objects, containers and the leaves that draw
// (vector shapes, drawings from the artwork, text fields, bitmaps).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/event.h"
#include "runtime/files.h"
#include "runtime/geom.h"

namespace rt {

class Player;
class Container;
class Stage;

// Multipliers and offsets per channel, applied as value * multiplier + offset.
struct ColorTransform {
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

    // The flat colour: offsets packed as 0xRRGGBB.
    std::uint32_t color() const;
    // Makes the object one flat colour: multipliers 0, offsets the colour.
    void setColor(std::uint32_t rgb);
    bool isIdentity() const { return *this == ColorTransform{}; }
    ColorTransform concat(const ColorTransform& inner) const;
    bool operator==(const ColorTransform&) const = default;
};

struct DropShadowFilter {
    double distance = 4;
    double angle = 45;  // degrees
    std::uint32_t color = 0x000000;
    double alpha = 1;
    double blurX = 4, blurY = 4;
    double strength = 1;
    bool operator==(const DropShadowFilter&) const = default;
};

struct PerspectiveProjection {
    double fieldOfView = 55;  // degrees
    Point projectionCenter{};
};

class DisplayObject : public Object {
  public:
    explicit DisplayObject(Player& player) : player_(&player) {}
    ~DisplayObject() override;

    Player& player() const { return *player_; }

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    Container* parent() const { return parent_; }
    Stage* stage() const;
    // The object itself if it is a container, else nullptr.
    virtual Container* asContainer() { return nullptr; }

    double x() const { return x_; }
    double y() const { return y_; }
    double scaleX() const { return scaleX_; }
    double scaleY() const { return scaleY_; }
    double rotation() const { return rotation_; }
    double alpha() const { return alpha_; }
    bool visible() const { return visible_; }
    void setX(double v) {
        x_ = v;
        scripted_ = true;
    }
    void setY(double v) {
        y_ = v;
        scripted_ = true;
    }
    void setPosition(Point p) {
        setX(p.x);
        setY(p.y);
    }
    void setScaleX(double v) {
        scaleX_ = v;
        scripted_ = true;
    }
    void setScaleY(double v) {
        scaleY_ = v;
        scripted_ = true;
    }
    void setScale(double s) {
        setScaleX(s);
        setScaleY(s);
    }
    void setRotation(double deg);
    void setAlpha(double v) {
        alpha_ = v;
        scripted_ = true;
    }
    void setVisible(bool v) { visible_ = v; }

    // Turns in three dimensions; stored and drawn flat.
    double rotationX() const { return rotationX_; }
    double rotationY() const { return rotationY_; }
    double z() const { return z_; }
    void setRotationX(double v) { rotationX_ = v; }
    void setRotationY(double v) { rotationY_ = v; }
    void setZ(double v) { z_ = v; }
    const std::optional<PerspectiveProjection>& perspectiveProjection() const {
        return projection_;
    }
    void setPerspectiveProjection(PerspectiveProjection p) { projection_ = p; }

    const ColorTransform& colorTransform() const { return colorTransform_; }
    void setColorTransform(const ColorTransform& ct) { colorTransform_ = ct; }
    const std::vector<DropShadowFilter>& filters() const { return filters_; }
    void setFilters(std::vector<DropShadowFilter> f) { filters_ = std::move(f); }
    std::shared_ptr<DisplayObject> mask() const { return mask_.lock(); }
    void setMask(const std::shared_ptr<DisplayObject>& m) {
        mask_ = m;
        if (m) m->usedAsMask_ = true;
    }
    // An object that masks another is not drawn itself and takes no input.
    bool usedAsMask() const { return usedAsMask_; }

    // Whether input may target this object (and, for containers, its children).
    bool mouseEnabled() const { return mouseEnabled_; }
    void setMouseEnabled(bool v) { mouseEnabled_ = v; }

    // Transform from this object's coordinates to its parent's.
    Matrix localMatrix() const;
    // Transform from this object's coordinates to the stage's.
    Matrix concatenatedMatrix() const;
    Point localToGlobal(Point p) const { return concatenatedMatrix().apply(p); }
    Point globalToLocal(Point p) const { return concatenatedMatrix().inverted().apply(p); }
    // Bounds of what this object and its children draw, in the coordinates of
    // space (stage coordinates when space is null), shown or hidden alike.
    Rect getBounds(const DisplayObject* space) const;
    // True when the bounding boxes of both objects, in stage coordinates, overlap.
    bool hitTestObject(const DisplayObject& other) const;

    // Bounds of this object's own drawing in its coordinates; empty for none.
    virtual Rect contentBounds() const { return {}; }
    // True when the local point lies on what this object itself draws.
    virtual bool hitContent(Point) const { return false; }
    // Whether this object is an input target in its own right (clips and text
    // fields); a shape or drawing counts as part of the clip that holds it.
    virtual bool isInteractive() const { return false; }

    // Writes a line to the debug log.
    void trace(const std::string& text) const;

    // Timeline bookkeeping, used by the clip that placed this object.
    int placementIndex() const { return placement_; }
    void setPlacementIndex(int p) { placement_ = p; }
    bool scripted() const { return scripted_; }
    // Sets the transform as placed by the artwork, without marking it scripted.
    void placeAt(double x, double y, double sx, double sy, double rot, double alpha);

  protected:
    void addListener(EventType type, Object* owner, Handler fn, const ListenerKey* key) override;
    void removeListener(EventType type, const ListenerKey& key) override;
    bool hasListener(EventType type, const ListenerKey& key) const override;
    bool hasListener(EventType type) const override;

  private:
    friend class Container;
    void boundsInto(const Matrix& toSpace, BoundsBuilder& bb) const;

    Player* player_;
    std::string name_;
    Container* parent_ = nullptr;
    double x_ = 0, y_ = 0, scaleX_ = 1, scaleY_ = 1, rotation_ = 0, alpha_ = 1;
    double rotationX_ = 0, rotationY_ = 0, z_ = 0;
    bool visible_ = true;
    bool mouseEnabled_ = true;
    bool scripted_ = false;
    bool usedAsMask_ = false;
    int placement_ = -1;
    ColorTransform colorTransform_;
    std::vector<DropShadowFilter> filters_;
    std::weak_ptr<DisplayObject> mask_;
    std::optional<PerspectiveProjection> projection_;
};

using DisplayPtr = std::shared_ptr<DisplayObject>;

class Container : public DisplayObject {
  public:
    using DisplayObject::DisplayObject;
    ~Container() override;

    Container* asContainer() override { return this; }
    bool isInteractive() const override { return true; }

    int numChildren() const { return static_cast<int>(children_.size()); }
    const std::vector<DisplayPtr>& children() const { return children_; }
    DisplayPtr getChildAt(int index) const;
    DisplayPtr getChildByName(const std::string& name) const;
    int getChildIndex(const DisplayObject& child) const;  // -1 when not a child
    bool contains(const DisplayObject& obj) const;        // itself or a descendant
    // Depth first in stacking order: the first descendant with that name.
    DisplayPtr findDescendant(const std::string& name) const;

    // Adding a child that has another parent moves it here.
    void addChild(const DisplayPtr& child);
    // index is clamped to 0..numChildren().
    void addChildAt(const DisplayPtr& child, int index);
    void removeChild(const DisplayObject& child);
    void removeChildAt(int index);
    void removeChildren();
    // An index past the end raises the child to the top; below 0, to the bottom.
    void setChildIndex(const DisplayObject& child, int index);

    bool mouseChildren() const { return mouseChildren_; }
    void setMouseChildren(bool v) { mouseChildren_ = v; }

  private:
    std::vector<DisplayPtr> children_;
    bool mouseChildren_ = true;
};

// A vector drawing layer: filled circles, ellipses, rectangles and polygons.
// Commands are only appended between clears, so a renderer can paint just the
// new ones into a persistent bitmap.
class Shape : public DisplayObject {
  public:
    struct Command {
        enum class Kind { Rect, RoundRect, Circle, Ellipse, Polygon } kind = Kind::Rect;
        Rect box;                   // rectangle, or the box of a circle or ellipse
        double radius = 0;          // corner radius of a rounded rectangle
        std::vector<Point> points;  // polygon outline
        std::uint32_t fill = 0;
        double fillAlpha = 1;
        bool filled = true;
        std::uint32_t stroke = 0;
        double strokeWidth = 0;  // 0: no outline
    };

    using DisplayObject::DisplayObject;

    void beginFill(std::uint32_t color, double alpha = 1);
    void endFill();
    void lineStyle(double width, std::uint32_t color = 0);
    void drawRect(double x, double y, double w, double h);
    void drawRoundRect(double x, double y, double w, double h, double radius);
    void drawCircle(double cx, double cy, double r);
    void drawEllipse(double x, double y, double w, double h);
    void drawPolygon(std::vector<Point> points);
    void clear();

    const std::vector<Command>& commands() const { return commands_; }
    // Bumped by every clear; with the command count it says what is new.
    std::uint64_t generation() const { return generation_; }

    Rect contentBounds() const override { return bounds_.rect(); }
    bool hitContent(Point p) const override;

  private:
    void add(Command c);
    std::vector<Command> commands_;
    std::uint32_t fill_ = 0;
    double fillAlpha_ = 1;
    bool filling_ = false;
    std::uint32_t stroke_ = 0;
    double strokeWidth_ = 0;
    std::uint64_t generation_ = 0;
    BoundsBuilder bounds_;
};

// A picture from the artwork (an SVG file), drawn into the box
// (0, 0, width, height) of its own coordinates.
struct DrawingAsset {
    std::string id;    // path relative to the artwork's drawings folder
    std::string path;  // file path
    double width = 0;
    double height = 0;
    std::shared_ptr<const Files> files;  // where it is read from; null: the plain file system
};

class Drawing : public DisplayObject {
  public:
    Drawing(Player& player, std::shared_ptr<const DrawingAsset> asset)
        : DisplayObject(player), asset_(std::move(asset)) {}
    const DrawingAsset& asset() const { return *asset_; }
    const std::shared_ptr<const DrawingAsset>& assetPtr() const { return asset_; }
    Rect contentBounds() const override { return {0, 0, asset_->width, asset_->height}; }
    bool hitContent(Point p) const override;

  private:
    std::shared_ptr<const DrawingAsset> asset_;
};

struct TextFormat {
    std::string font;  // empty: the book's face
    double size = 28;
    std::uint32_t color = 0x333333;
    bool bold = false;
    enum class Align { Left, Centre, Right } align = Align::Left;
    bool operator==(const TextFormat&) const = default;
};

// Text that code sets and reads, laid out in the box (0, 0, width, height).
class TextField : public DisplayObject {
  public:
    using DisplayObject::DisplayObject;

    const std::string& text() const { return text_; }
    void setText(std::string t) { text_ = std::move(t); }
    // Language tag of the text ("fr", "ja", "zh-CN"), so each script is shaped in its own forms.
    const std::string& language() const { return language_; }
    void setLanguage(std::string l) { language_ = std::move(l); }
    const TextFormat& format() const { return format_; }
    void setFormat(const TextFormat& f) { format_ = f; }
    double width() const { return width_; }
    double height() const { return height_; }
    void setSize(double w, double h) {
        width_ = w;
        height_ = h;
    }

    Rect contentBounds() const override { return {0, 0, width_, height_}; }
    bool hitContent(Point p) const override { return contentBounds().contains(p); }
    bool isInteractive() const override { return true; }

  private:
    std::string text_;
    std::string language_ = "en";
    TextFormat format_;
    double width_ = 200, height_ = 40;
};

// A decoded-later PNG image held as its bytes; width and height are read from
// its header.
class Bitmap : public DisplayObject {
  public:
    Bitmap(Player& player, std::vector<unsigned char> png, int width, int height)
        : DisplayObject(player), png_(std::move(png)), width_(width), height_(height) {}
    const std::vector<unsigned char>& png() const { return png_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Rect contentBounds() const override { return {0, 0, double(width_), double(height_)}; }
    bool hitContent(Point p) const override { return contentBounds().contains(p); }

    // Reads the size of a PNG image; nullopt when the bytes are no PNG.
    static std::optional<std::pair<int, int>> pngSize(const std::vector<unsigned char>& bytes);

  private:
    std::vector<unsigned char> png_;
    int width_, height_;
};

}  // namespace rt
