#include "render/svg_layers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

namespace render {

namespace {

// One node of the markup at some level: an element with its content, or
// text, a comment or a processing instruction between elements.
struct Node {
    std::size_t begin = 0, end = 0;  // the whole node in the document
    std::size_t openEnd = 0;         // just past its start tag (elements)
    std::size_t closeBegin = 0;      // where its end tag starts (elements with content)
    std::string_view name;           // empty for anything but an element
    bool empty = false;              // <name ... />
};

bool startsWith(std::string_view s, std::size_t at, std::string_view p) {
    return s.substr(at, p.size()) == p;
}

// Past the end of the markup item starting with '<' at `at`, or nothing.
std::optional<std::size_t> itemEnd(std::string_view s, std::size_t at) {
    auto past = [&](std::string_view close) -> std::optional<std::size_t> {
        const std::size_t e = s.find(close, at);
        if (e == std::string_view::npos) return std::nullopt;
        return e + close.size();
    };
    if (startsWith(s, at, "<!--")) return past("-->");
    if (startsWith(s, at, "<![CDATA[")) return past("]]>");
    if (startsWith(s, at, "<?")) return past("?>");
    // A tag (or a declaration): to its '>', quoted values skipped.
    char quote = 0;
    for (std::size_t i = at + 1; i < s.size(); ++i) {
        const char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            return std::nullopt;  // a document type with its own entities
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::nullopt;
}

std::string_view tagName(std::string_view s, std::size_t at) {
    std::size_t i = at + 1;
    if (i < s.size() && s[i] == '/') ++i;
    const std::size_t from = i;
    while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '>' &&
           s[i] != '/')
        ++i;
    return s.substr(from, i - from);
}

// The nodes between from and to, each element with its whole content, or
// nothing where the markup does not nest.
std::optional<std::vector<Node>> children(std::string_view s, std::size_t from, std::size_t to) {
    std::vector<Node> out;
    std::size_t i = from;
    while (i < to) {
        Node n;
        n.begin = i;
        if (s[i] != '<') {
            const std::size_t lt = s.find('<', i);
            n.end = std::min(to, lt == std::string_view::npos ? to : lt);
            out.push_back(n);
            i = n.end;
            continue;
        }
        const auto end = itemEnd(s, i);
        if (!end || *end > to) return std::nullopt;
        if (s[i + 1] == '/') return std::nullopt;  // an end tag nobody opened here
        if (s[i + 1] == '!' || s[i + 1] == '?') {
            n.end = *end;
            out.push_back(n);
            i = n.end;
            continue;
        }
        n.name = tagName(s, i);
        n.openEnd = *end;
        n.empty = s[*end - 2] == '/';
        if (n.empty) {
            n.end = *end;
        } else {
            // To the matching end tag, over nested elements of any name.
            int depth = 1;
            std::size_t j = *end;
            while (depth > 0) {
                const std::size_t lt = s.find('<', j);
                if (lt == std::string_view::npos || lt >= to) return std::nullopt;
                const auto e = itemEnd(s, lt);
                if (!e || *e > to) return std::nullopt;
                if (s[lt + 1] == '/') {
                    if (--depth == 0) n.closeBegin = lt;
                } else if (s[lt + 1] != '!' && s[lt + 1] != '?' && s[*e - 2] != '/') {
                    ++depth;
                }
                j = *e;
            }
            n.end = j;
            if (tagName(s, n.closeBegin) != n.name) return std::nullopt;
        }
        out.push_back(n);
        i = n.end;
    }
    return out;
}

// Elements that paint nothing where they stand: every layer keeps them.
bool paints(std::string_view name) {
    static constexpr std::array<std::string_view, 13> kUnpainted{
        "defs",   "linearGradient", "radialGradient", "clipPath", "mask",
        "filter", "pattern",        "marker",         "symbol",   "title",
        "desc",   "metadata",       "solidcolor"};
    return !name.empty() &&
           std::find(kUnpainted.begin(), kUnpainted.end(), name) == kUnpainted.end();
}

// Whether the start tag [at, end) carries one of the attributes whose
// effect applies to its content as a whole. A clip path in the units of
// the drawing clips each element on its own (drawn clipped one after
// another or each in a layer of its own, the pixels are the same), so it
// counts only where the caller says so.
bool groupEffect(std::string_view s, std::size_t at, std::size_t end, bool clipCounts = true) {
    static constexpr std::array<std::string_view, 8> kEffects{
        "opacity", "filter",         "mask",      "clip-path",
        "style",   "mix-blend-mode", "isolation", "enable-background"};
    std::size_t i = at + 1 + tagName(s, at).size();
    while (i < end) {
        while (i < end && (std::isspace(static_cast<unsigned char>(s[i])) || s[i] == '/')) ++i;
        const std::size_t from = i;
        while (i < end && s[i] != '=' && s[i] != '>' && s[i] != '/' &&
               !std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
        const std::string_view name = s.substr(from, i - from);
        if (std::find(kEffects.begin(), kEffects.end(), name) != kEffects.end() &&
            (clipCounts || name != "clip-path"))
            return true;
        while (i < end && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
        if (i < end && s[i] == '=') {
            ++i;
            while (i < end && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
            if (i < end && (s[i] == '"' || s[i] == '\'')) {
                const std::size_t close = s.find(s[i], i + 1);
                if (close == std::string_view::npos || close >= end) return true;
                i = close + 1;
            }
        }
        if (i == from) ++i;  // '>' or anything unexpected
    }
    return false;
}

// Whether an id defined inside the node is referred to anywhere ("#id").
bool referredTo(std::string_view s, const Node& n) {
    const std::string_view body = s.substr(n.begin, n.end - n.begin);
    for (std::size_t at = body.find("id="); at != std::string_view::npos;
         at = body.find("id=", at + 3)) {
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(body[at - 1])) ||
                       body[at - 1] == '-' || body[at - 1] == ':'))
            continue;  // another attribute ending in "id"
        const std::size_t q = at + 3;
        if (q >= body.size() || (body[q] != '"' && body[q] != '\'')) continue;
        const std::size_t close = body.find(body[q], q + 1);
        if (close == std::string_view::npos) return true;
        std::string ref(1, '#');
        ref.append(body.substr(q + 1, close - q - 1));
        for (std::size_t r = s.find(ref); r != std::string_view::npos; r = s.find(ref, r + 1)) {
            const std::size_t after = r + ref.size();
            if (after >= s.size() || !(std::isalnum(static_cast<unsigned char>(s[after])) ||
                                       s[after] == '-' || s[after] == '_'))
                return true;
        }
    }
    return false;
}

// The drawing's body as a sequence of items in painting order: each a
// painted element, or a node that paints nothing (kept in every layer),
// with the groups around it, which a layer painting it opens again. A
// group is looked into when it adds nothing but what its elements
// inherit (presentation attributes, a transform, a clip path in the
// drawing's units): painting its elements in separate layers, each inside
// a copy of its start tag, paints what it does.
struct Item {
    std::size_t begin = 0, end = 0;
    bool painted = false;
    std::vector<std::size_t> groups;  // start tags, outermost first (indices into Body::groups)
};
struct Body {
    std::vector<Node> groups;
    std::vector<Item> items;
};

// Adds the items of the markup [from, to) to body; false where the
// drawing cannot be cut (markup that does not nest, a painted element
// referred to by id).
bool collect(std::string_view s, std::size_t from, std::size_t to, bool splitClips,
             const std::vector<std::size_t>& around, Body& body) {
    auto nodes = children(s, from, to);
    if (!nodes) return false;
    for (const Node& n : *nodes) {
        Item item{n.begin, n.end, paints(n.name), around};
        if (item.painted && referredTo(s, n)) return false;
        if (item.painted && n.name == "g" && !n.empty &&
            !groupEffect(s, n.begin, n.openEnd, !splitClips)) {
            body.groups.push_back(n);
            std::vector<std::size_t> inside = around;
            inside.push_back(body.groups.size() - 1);
            if (!collect(s, n.openEnd, n.closeBegin, splitClips, inside, body)) return false;
            continue;
        }
        body.items.push_back(std::move(item));
    }
    return true;
}

}  // namespace

std::vector<std::string> svgLayers(std::string_view s, int parts) {
    if (parts < 2) return {};
    // Markup whose meaning depends on the whole document.
    for (std::string_view risky : {"<use", "<style", "<script", "<tref", "<!ENTITY"})
        if (s.find(risky) != std::string_view::npos) return {};
    auto top = children(s, 0, s.size());
    if (!top) return {};
    const auto root = std::find_if(top->begin(), top->end(),
                                   [](const Node& n) { return !n.name.empty() && !n.empty; });
    if (root == top->end() || root->name != "svg" || groupEffect(s, root->begin, root->openEnd))
        return {};
    // A clip path measured on the clipped element's box would clip each
    // layer's part by a box of its own.
    const bool splitClips = s.find("objectBoundingBox") == std::string_view::npos;
    Body body;
    if (!collect(s, root->openEnd, root->closeBegin, splitClips, {}, body)) return {};
    std::size_t painted = 0, total = 0;
    for (const Item& item : body.items)
        if (item.painted) {
            ++painted;
            total += item.end - item.begin;
        }
    if (painted < 2) return {};
    const std::size_t count = std::min<std::size_t>(std::size_t(parts), painted);
    // Runs of about equal markup: run k takes the painted items whose
    // middle falls in its share.
    std::vector<std::size_t> runOf(body.items.size(), 0);
    std::size_t before = 0;
    for (std::size_t i = 0; i < body.items.size(); ++i)
        if (body.items[i].painted) {
            const std::size_t size = body.items[i].end - body.items[i].begin;
            runOf[i] =
                std::min(count - 1, (before + size / 2) * count / std::max<std::size_t>(1, total));
            before += size;
        }
    std::vector<std::string> out;
    for (std::size_t run = 0; run < count; ++run) {
        std::string doc(s.substr(0, root->openEnd));
        std::vector<std::size_t> open;  // the groups open at the end of doc
        bool any = false;
        for (std::size_t i = 0; i < body.items.size(); ++i) {
            const Item& item = body.items[i];
            if (item.painted && runOf[i] != run) continue;
            any = any || item.painted;
            std::size_t shared = 0;
            while (shared < open.size() && shared < item.groups.size() &&
                   open[shared] == item.groups[shared])
                ++shared;
            for (; open.size() > shared; open.pop_back()) doc.append("</g>");
            for (std::size_t g = shared; g < item.groups.size(); ++g) {
                const Node& group = body.groups[item.groups[g]];
                doc.append(s.substr(group.begin, group.openEnd - group.begin));
                open.push_back(item.groups[g]);
            }
            doc.append(s.substr(item.begin, item.end - item.begin));
        }
        for (; !open.empty(); open.pop_back()) doc.append("</g>");
        doc.append(s.substr(root->closeBegin));
        if (any) out.push_back(std::move(doc));
    }
    if (out.size() < 2) return {};
    return out;
}

}  // namespace render
