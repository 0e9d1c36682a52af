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
// effect applies to its content as a whole.
bool groupEffect(std::string_view s, std::size_t at, std::size_t end) {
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
        if (std::find(kEffects.begin(), kEffects.end(), name) != kEffects.end()) return true;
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
    // Down through the groups that wrap every painted element.
    std::size_t from = root->openEnd, to = root->closeBegin;
    std::vector<Node> level;
    for (;;) {
        auto nodes = children(s, from, to);
        if (!nodes) return {};
        level = std::move(*nodes);
        const auto painted =
            std::count_if(level.begin(), level.end(), [](const Node& n) { return paints(n.name); });
        if (painted != 1) break;
        const auto only =
            std::find_if(level.begin(), level.end(), [](const Node& n) { return paints(n.name); });
        if (only->name != "g" || only->empty || groupEffect(s, only->begin, only->openEnd))
            return {};
        from = only->openEnd;
        to = only->closeBegin;
    }
    std::vector<std::size_t> painted;
    std::size_t total = 0;
    for (std::size_t i = 0; i < level.size(); ++i)
        if (paints(level[i].name)) {
            if (referredTo(s, level[i])) return {};
            painted.push_back(i);
            total += level[i].end - level[i].begin;
        }
    if (painted.size() < 2) return {};
    const std::size_t count = std::min<std::size_t>(std::size_t(parts), painted.size());
    // Runs of about equal markup: run k takes the painted elements whose
    // middle falls in its share.
    std::vector<std::size_t> runOf(level.size(), 0);
    std::size_t before = 0;
    for (std::size_t i : painted) {
        const std::size_t size = level[i].end - level[i].begin;
        runOf[i] =
            std::min(count - 1, (before + size / 2) * count / std::max<std::size_t>(1, total));
        before += size;
    }
    std::vector<std::string> out;
    for (std::size_t run = 0; run < count; ++run) {
        std::string doc(s.substr(0, from));
        bool any = false;
        for (std::size_t i = 0; i < level.size(); ++i) {
            const bool mine = !paints(level[i].name) || runOf[i] == run;
            if (paints(level[i].name) && mine) any = true;
            if (mine) doc.append(s.substr(level[i].begin, level[i].end - level[i].begin));
        }
        doc.append(s.substr(to));
        if (any) out.push_back(std::move(doc));
    }
    if (out.size() < 2) return {};
    return out;
}

}  // namespace render
