// Reading the size of an SVG drawing from its root element.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rt {

struct SvgSize {
    double width = 0;
    double height = 0;
};

// The size of an SVG document: the root element's width and height (px or
// unitless); a missing one follows from the viewBox's aspect ratio; with
// neither, the viewBox's size. nullopt when no positive size can be read,
// with the reason in *why.
std::optional<SvgSize> readSvgSize(std::string_view svg, std::string* why = nullptr);

}  // namespace rt
