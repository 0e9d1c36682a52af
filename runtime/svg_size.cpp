/*
 * Finds the pixel size of an SVG drawing by scanning the start of its text, no further than the
 * end of the root start tag. One string_view moves forward through it: readSvgSize skips the
 * prolog, checks the element name and collects the attributes, then works out the size from width,
 * height and viewBox. The small readers give nullopt for a value they cannot use, and the size
 * logic at the end decides whether the rest is enough. A failed scan leaves through failWith,
 * which carries the reason to the caller.
 */
#include "runtime/svg_size.h"

#include <array>
#include <charconv>
#include <cmath>
#include <map>

namespace rt {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Reads one number from the front of s and drops it; nullopt when none.
std::optional<double> takeNumber(std::string_view& s) {
    // std::from_chars takes a leading minus but no plus, so the plus is dropped first and "+12"
    // reads as 12.
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // std::from_chars also accepts "inf" and "nan", so a parse without error still needs the
    // finite check.
    if (ec != std::errc() || ptr == s.data() || !std::isfinite(v)) return std::nullopt;
    s.remove_prefix(static_cast<std::size_t>(ptr - s.data()));
    return v;
}

// A length in px or without unit; nullopt for other units or no number.
std::optional<double> pixelLength(std::string_view s) {
    s = trim(s);
    const auto v = takeNumber(s);
    if (!v) return std::nullopt;
    // Only blanks or exactly "px" may follow the number: "120 px" gives 120, while "50%" and "3em"
    // give nullopt. The sign is not checked here; readSvgSize refuses sizes that are not positive.
    s = trim(s);
    if (!s.empty() && s != "px") return std::nullopt;
    return v;
}

// Reads exactly four numbers parted by white space or commas, so "0 0 640 480" and "0,0,640,480"
// give the same result. Three numbers, or anything left after the fourth, give nullopt.
std::optional<std::array<double, 4>> viewBox(std::string_view s) {
    std::array<double, 4> out{};
    for (double& v : out) {
        while (!s.empty() && (isSpace(s.front()) || s.front() == ',')) s.remove_prefix(1);
        const auto n = takeNumber(s);
        if (!n) return std::nullopt;
        v = *n;
    }
    if (!trim(s).empty()) return std::nullopt;
    return out;
}

// Skips what may precede the root element: a byte order mark, white space,
// the XML declaration, processing instructions, comments and a doctype.
// Returns false when the prolog is not closed.
bool skipProlog(std::string_view& s) {
    // The byte order mark goes first because trim does not count it as white space.
    if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
    while (true) {
        s = trim(s);
        std::size_t end = std::string_view::npos;
        if (s.substr(0, 2) == "<?") {
            end = s.find("?>");
            if (end == std::string_view::npos) return false;
            s.remove_prefix(end + 2);
        } else if (s.substr(0, 4) == "<!--") {
            // The search starts after the opening four characters, so that in "<!-->" the opening
            // dashes are not taken for the closing ones. This branch must stay before the "<!"
            // test, which would match comments too.
            end = s.find("-->", 4);
            if (end == std::string_view::npos) return false;
            s.remove_prefix(end + 3);
        } else if (s.substr(0, 2) == "<!") {
            // A doctype, possibly with an internal subset in brackets.
            int depth = 0;
            // A '>' inside the brackets does not end the doctype: in <!DOCTYPE svg [<!ENTITY a
            // "b">]> only the last one does.
            std::size_t i = 2;
            for (; i < s.size(); ++i) {
                if (s[i] == '[') ++depth;
                if (s[i] == ']') --depth;
                if (s[i] == '>' && depth <= 0) break;
            }
            if (i >= s.size()) return false;
            s.remove_prefix(i + 1);
        } else {
            // Anything else ends the prolog, even empty text, so the caller still has to check for
            // a '<'.
            return true;
        }
    }
}

std::optional<SvgSize> failWith(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return std::nullopt;
}

}  // namespace

std::optional<SvgSize> readSvgSize(std::string_view svg, std::string* why) {
    std::string_view s = svg;
    if (!skipProlog(s)) return failWith(why, "unterminated XML prolog");
    if (s.empty() || s.front() != '<') return failWith(why, "no root element");
    s.remove_prefix(1);

    std::size_t n = 0;
    while (n < s.size() && !isSpace(s[n]) && s[n] != '>' && s[n] != '/') ++n;
    std::string_view element = s.substr(0, n);
    s.remove_prefix(n);
    // A namespace prefix is ignored, so <svg:svg> is accepted like <svg>.
    const std::size_t colon = element.find(':');
    if (colon != std::string_view::npos) element.remove_prefix(colon + 1);
    if (element != "svg")
        return failWith(why, "the root element is <" + std::string(element) + ">, not <svg>");

    std::map<std::string, std::string, std::less<>> attrs;
    while (true) {
        s = trim(s);
        if (s.empty()) return failWith(why, "unterminated <svg> element");
        if (s.front() == '>' || s.front() == '/') break;
        std::size_t k = 0;
        while (k < s.size() && !isSpace(s[k]) && s[k] != '=' && s[k] != '>' && s[k] != '/') ++k;
        const std::string name(s.substr(0, k));
        s = trim(s.substr(k));
        if (s.empty() || s.front() != '=') return failWith(why, "malformed attribute " + name);
        s = trim(s.substr(1));
        if (s.empty() || (s.front() != '"' && s.front() != '\'')) {
            return failWith(why, "unquoted attribute " + name);
        }
        const char quote = s.front();
        const std::size_t close = s.find(quote, 1);
        if (close == std::string_view::npos) return failWith(why, "unterminated attribute " + name);
        // emplace keeps the first value when an attribute name occurs twice.
        attrs.emplace(name, std::string(s.substr(1, close - 1)));
        s.remove_prefix(close + 1);
    }

    auto attr = [&](std::string_view key) -> const std::string* {
        const auto it = attrs.find(key);
        return it == attrs.end() ? nullptr : &it->second;
    };
    std::optional<double> w, h;
    if (const auto* a = attr("width")) w = pixelLength(*a);
    if (const auto* a = attr("height")) h = pixelLength(*a);
    std::optional<std::array<double, 4>> vb;
    if (const auto* a = attr("viewBox")) vb = viewBox(*a);
    // A viewBox without a positive width and height is dropped, which keeps the ratios below from
    // dividing by zero. Explicit width and height can still give the size.
    if (vb && ((*vb)[2] <= 0 || (*vb)[3] <= 0)) vb.reset();

    SvgSize size;
    if (w && h) {
        size = {*w, *h};
    } else if (vb) {
        // With viewBox "0 0 200 50", a width of 100 gives a height of 100 * 50 / 200 = 25, and a
        // height of 100 gives a width of 400.
        const double vw = (*vb)[2], vh = (*vb)[3];
        if (w)
            size = {*w, *w * vh / vw};
        else if (h)
            size = {*h * vw / vh, *h};
        else
            size = {vw, vh};
    } else {
        std::string reason = "no width and height in px and no usable viewBox";
        if (const auto* a = attr("width"); a && !w) reason += " (width \"" + *a + "\")";
        if (const auto* a = attr("height"); a && !h) reason += " (height \"" + *a + "\")";
        return failWith(why, reason);
    }
    // Written as negated comparisons so that NaN fails as well as zero and negative lengths; the
    // ratio above can also overflow to infinity.
    if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(size.width) ||
        !std::isfinite(size.height)) {
        return failWith(why, "the size is not positive");
    }
    return size;
}

}  // namespace rt
