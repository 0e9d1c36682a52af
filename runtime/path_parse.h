// Reading SVG path data (the commands M L H V C Q Z, absolute and relative)
// into flattened outlines, for motion paths and vector shapes of the artwork.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "runtime/geom.h"

namespace rt {

// One subpath as a polyline; closed when it ended with Z (the closing
// segment back to the first point is implied, not repeated).
struct PathContour {
    std::vector<Point> points;
    bool closed = false;
};

// Bad path data; the message says what and at which character.
struct PathError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Flattens path data; curves become chords no longer than about 4 units
// (at most 64 per curve). Throws PathError on bad or oversized data.
std::vector<PathContour> flattenPath(std::string_view data, std::size_t maxPoints = 1'000'000);

}  // namespace rt
