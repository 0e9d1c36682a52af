#include "render/pictures.h"

#include <iostream>
#include <map>
#include <mutex>
#include <set>

#include "render/source_art.h"
#include "runtime/symbol.h"

namespace render {

namespace {

// The process's pack and watcher: set at start-up, read by every
// rasterising thread.
struct Pictures {
    std::mutex mutex;
    std::shared_ptr<const PicturePack> pack;
    PictureWatcher watcher;
    std::set<std::string> reported;  // missing pictures named so far
    // Drawings checked against the pack's record of their file: whether
    // the pack shows them as they are now.
    std::map<std::string, bool> current;
};

Pictures& pictures() {
    static Pictures p;
    return p;
}

}  // namespace

void usePicturePack(std::shared_ptr<const PicturePack> pack) {
    std::lock_guard lock(pictures().mutex);
    pictures().pack = std::move(pack);
    pictures().current.clear();
}

namespace {

// Where the sources are at hand, a drawing is read from the pack only while
// its file is the one the pack was made from: one edited since is drawn
// from its file (and named once), so that a pack left from older artwork
// never shows old pictures. Without the sources the pack is all there is.
// name: the look's picture name where the caller has it already.
bool packShows(const PicturePack& pack, const Look& look, std::string name = {}) {
    if (look.kind != Look::Kind::Drawing || !look.drawing || !haveSources()) return true;
    if (name.empty()) name = pictureName(look);
    {
        std::lock_guard lock(pictures().mutex);
        const auto it = pictures().current.find(name);
        if (it != pictures().current.end()) return it->second;
    }
    const auto recorded = pack.sourceHash(name);
    const bool same = recorded && *recorded == drawingFileHash(*look.drawing);
    std::lock_guard lock(pictures().mutex);
    if (pictures().current.emplace(name, same).second && !same && recorded)
        std::cerr << "fumbo: " << look.drawing->id << " changed since " << pack.file().string()
                  << " was made: drawn from its file\n";
    return same;
}

}  // namespace

std::shared_ptr<const PicturePack> picturePack() {
    std::lock_guard lock(pictures().mutex);
    return pictures().pack;
}

void watchPictures(PictureWatcher watcher) {
    std::lock_guard lock(pictures().mutex);
    pictures().watcher = std::move(watcher);
}

bool packShowsAsIs(const Look& look) {
    if (look.kind != Look::Kind::Drawing && look.kind != Look::Kind::Text) return false;
    if (look.turn || !look.color.isIdentity() || !look.filters.empty() || look.opacity != 1)
        return false;
    const auto pack = picturePack();
    if (!pack) return false;
    const std::string name = pictureName(look);
    return packShows(*pack, look, name) && pack->hasAt(name, look.scaleX, look.scaleY);
}

Raster drawPicture(const Look& look, JobGroup* jobs, const PixelSource& memory) {
    std::shared_ptr<const PicturePack> pack;
    PictureWatcher watcher;
    {
        std::lock_guard lock(pictures().mutex);
        pack = pictures().pack;
        watcher = pictures().watcher;
    }
    // A build with the sources draws a picture the pack holds only smaller
    // from its source rather than enlarge it (softer).
    if (pack && packShows(*pack, look)) {
        if (auto r = pack->find(look, memory, !haveSources())) return std::move(*r);
    }
    if (haveSources()) {
        Raster r = drawFromSource(look, jobs, memory);
        if (watcher) watcher(look, r);
        return r;
    }
    const std::string name = pictureName(look);
    std::lock_guard lock(pictures().mutex);
    if (pictures().reported.insert(name).second) {
        std::cerr << "fumbo: picture missing from the pack";
        if (pack) std::cerr << " " << pack->file().string();
        std::cerr << ": " << name << "\n";
    }
    return {};
}

Look placedTextLook(const rt::Library& lib, const rt::TextSpec& spec, const std::string& language) {
    Look look;
    look.kind = Look::Kind::Text;
    std::string lang = spec.lang;
    if (!spec.id.empty()) {
        if (lang.empty()) lang = language;
        const auto table = lib.texts.find(lang);
        if (table == lib.texts.end() || !table->second.contains(spec.id)) lang = "en";
        look.text = lib.text(lang, spec.id);
    } else {
        look.text = spec.literal;
        if (lang.empty()) lang = "en";
    }
    look.format = spec.format;
    look.language = lang;
    look.width = spec.width;
    look.height = spec.height;
    return look;
}

std::vector<std::string> missingPictures(const rt::Library& lib, const PicturePack& pack,
                                         const std::vector<std::string>& languages) {
    std::set<std::string> missing;
    for (const auto& [id, drawing] : lib.drawings) {
        Look look;
        look.kind = Look::Kind::Drawing;
        look.drawing = drawing;
        const std::string name = pictureName(look);
        if (!pack.has(name)) missing.insert(name);
    }
    for (const auto& [symbolName, symbol] : lib.symbols) {
        for (const rt::Placement& p : symbol->placements) {
            if (p.kind != rt::Placement::Kind::Text) continue;
            for (const std::string& lang : languages) {
                const std::string name = pictureName(placedTextLook(lib, p.text, lang));
                if (!pack.has(name)) missing.insert(name);
            }
        }
    }
    return {missing.begin(), missing.end()};
}

}  // namespace render
