/*
 * Turns artwork definitions into live display objects. A placement's kind picks the object to
 * build, its content is filled in, and then its look is applied: name, state at the first frame of
 * its span, colour, filters and mouse handling. Clips also get their class from the player's
 * registry and are bound to their symbol. Later frames go through applyPlacementState alone, which
 * leaves the rest of the look as it was.
 */
#include "runtime/instantiate.h"

#include "runtime/artwork.h"
#include "runtime/player.h"

namespace rt {

namespace {

// An unknown symbol throws, since there is nothing to show, but a class that cannot be made only
// warns and falls back to a plain MovieClip, so the artwork still plays.
std::shared_ptr<MovieClip> makeClip(Player& player, const std::shared_ptr<const Library>& lib,
                                    const std::string& symbol) {
    const auto it = lib->symbols.find(symbol);
    if (it == lib->symbols.end()) throw ArtworkError("no symbol \"" + symbol + "\" in the artwork");
    const std::shared_ptr<const SymbolDef>& def = it->second;
    std::shared_ptr<MovieClip> clip;
    if (!def->className.empty()) {
        const ClassRegistry::Factory* factory = player.classes().factory(def->className);
        // The pointer is null when the class is not registered. A registered factory may still be
        // empty or return null, and the warning words those two cases differently from the first.
        if (factory && *factory) clip = (*factory)(player);
        if (!clip) {
            player.warn(def->file + ": symbol " + def->name + ": class " + def->className +
                        (factory ? " made no clip" : " is not registered") +
                        "; it plays as a plain clip");
        }
    }
    if (!clip) clip = std::make_shared<MovieClip>(player);
    // Done for class-made and plain clips alike, so a factory need not bind the symbol itself.
    clip->bindSymbol(lib, def);
    return clip;
}

// Optional parts are set only when the placement gives them, so an unnamed placement keeps the
// name the object already has.
void applyLook(DisplayObject& obj, const Placement& p) {
    if (!p.name.empty()) obj.setName(p.name);
    // Passing the placement's own first frame also takes the branch that sets visibility outright.
    applyPlacementState(obj, p, p.from);
    if (p.color) obj.setColorTransform(*p.color);
    if (!p.filters.empty()) obj.setFilters(p.filters);
    obj.setMouseEnabled(p.mouseEnabled);
    // A child placed to take no input takes none with anything inside it:
    // decoration over hotspots lets their touches through.
    if (auto* c = obj.asContainer(); c && !p.mouseEnabled) c->setMouseChildren(false);
}

}  // namespace

// ---------------------------------------------------------------------------
// Making display objects

std::shared_ptr<MovieClip> instantiate(Player& player, const std::shared_ptr<const Library>& lib,
                                       const std::string& symbol) {
    return makeClip(player, lib, symbol);
}

DisplayPtr instantiate(Player& player, const std::shared_ptr<const Library>& lib,
                       const Placement& placement) {
    switch (placement.kind) {
        case Placement::Kind::Symbol: {
            // Set before the caller brings the clip onto frame 1, so that the
            // class's set-up sees its name and placed state.
            auto clip = makeClip(player, lib, placement.symbol);
            applyLook(*clip, placement);
            return clip;
        }
        case Placement::Kind::Drawing: {
            auto d = std::make_shared<Drawing>(player, placement.drawing);
            applyLook(*d, placement);
            return d;
        }
        case Placement::Kind::Shape: {
            auto s = std::make_shared<Shape>(player);
            using Kind = Shape::Command::Kind;
            for (const Shape::Command& c : placement.shape) {
                // Stroke and fill are set again for every command, so none inherits them from the
                // one before; an unfilled command ends the earlier fill.
                s->lineStyle(c.strokeWidth, c.stroke);
                if (c.filled)
                    s->beginFill(c.fill, c.fillAlpha);
                else
                    s->endFill();
                const Rect& b = c.box;
                switch (c.kind) {
                    case Kind::Rect:
                        s->drawRect(b.x, b.y, b.width, b.height);
                        break;
                    case Kind::RoundRect:
                        s->drawRoundRect(b.x, b.y, b.width, b.height, c.radius);
                        break;
                    case Kind::Circle:
                        // The box gives the centre, but the radius comes from its width alone: a
                        // box at (10, 20) of 40 by 40 becomes a circle at (30, 40) with radius 20.
                        s->drawCircle(b.x + b.width / 2, b.y + b.height / 2, b.width / 2);
                        break;
                    case Kind::Ellipse:
                        s->drawEllipse(b.x, b.y, b.width, b.height);
                        break;
                    case Kind::Polygon:
                        // Polygons use their own points and ignore the box.
                        s->drawPolygon(c.points);
                        break;
                }
            }
            s->endFill();
            applyLook(*s, placement);
            return s;
        }
        case Placement::Kind::Text: {
            auto t = std::make_shared<TextField>(player);
            const TextSpec& spec = placement.text;
            std::string lang = spec.lang;
            // An id takes precedence over the literal, which is then not read. A language named by
            // the placement comes before the player's.
            if (!spec.id.empty()) {
                if (lang.empty()) lang = player.language();
                // A text missing in that language shows the English one, shaped as English.
                const auto table = lib->texts.find(lang);
                if (table == lib->texts.end() || !table->second.contains(spec.id)) lang = "en";
                t->setText(lib->text(lang, spec.id));
            } else {
                t->setText(spec.literal);
                // A literal has no table to look in, so without a stated language it counts as
                // English.
                if (lang.empty()) lang = "en";
            }
            // This is the language of the text actually chosen, which may differ from the one
            // asked for.
            t->setLanguage(lang);
            t->setFormat(spec.format);
            t->setSize(spec.width, spec.height);
            applyLook(*t, placement);
            return t;
        }
    }
    // Reached only by a kind that has no case above; callers then get null.
    return nullptr;
}

void applyPlacementState(DisplayObject& obj, const Placement& placement, int frame) {
    const PlacedState s = stateAt(placement, frame);
    // Position, scale, rotation and alpha are overwritten on every call, so changes made to them
    // by code last only until the next one.
    obj.placeAt(s.x, s.y, s.scaleX, s.scaleY, s.rotation, s.alpha);
    // Visibility comes from the artwork only where it says so, so that code
    // hiding a timeline child is not undone by the animation.
    if (frame == placement.from) {
        obj.setVisible(s.visible);
        return;
    }
    // Only a key exactly on this frame counts. With a span from 1 and a key at 10 that hides the
    // object, a call for frame 10 hides it and a call for frame 11 leaves visibility alone.
    for (const Keyframe& k : placement.keys) {
        if (k.frame == frame && k.visible) obj.setVisible(*k.visible);
    }
}

}  // namespace rt
