// Reading the artwork: timeline files (JSON), drawings (SVG) and text
// tables into one library, checked as it is read. With it come the classes
// bound to its symbols (class_registry.h) and the making of display objects
// from it (instantiate.h), which whoever loads artwork also needs.
#pragma once

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/class_registry.h"
#include "runtime/files.h"
#include "runtime/instantiate.h"
#include "runtime/movie_clip.h"
#include "runtime/symbol.h"

namespace rt {

class Player;

// Broken artwork: the message names the file, the symbol and what is wrong.
struct ArtworkError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads every timeline file (*.json) of a folder into one library; drawings
// are looked up in its "drawings" folder and texts in the text tables the
// files name. Everything is read through source (null: the plain file
// system), and so are the drawings later drawn. Throws ArtworkError on
// broken artwork.
std::shared_ptr<const Library> loadLibrary(const std::filesystem::path& folder,
                                           std::shared_ptr<const Files> source = nullptr);
// One timeline file and its drawings (a separately packaged asset).
std::shared_ptr<const Library> loadLibraryFile(const std::filesystem::path& file,
                                               std::shared_ptr<const Files> source = nullptr);

// Text ids of the text tables that no text of the artwork shows, one line
// per id ("texts: s1p4.1 (en, fr, ...) is shown by no text"): a warning, as
// such a text is dead weight or a misspelt id.
std::vector<std::string> unusedTexts(const Library& lib);

}  // namespace rt
