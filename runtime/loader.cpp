/*
 * Loads an artwork asset or a PNG image in a job posted to the player, then swaps it in as the
 * loader's content and raises Complete. Both kinds of load share one request counter, so only the
 * latest request takes effect. Failures are reported as player warnings and raise no event.
 */
#include "runtime/loader.h"

#include "runtime/artwork.h"
#include "runtime/player.h"

namespace rt {

void Loader::load(const std::string& baseName) {
    // Makes jobs still waiting stale: after two calls the first job holds 1, finds request_ at 2
    // and returns.
    const int request = ++request_;
    // Held weakly so that a waiting job does not keep the loader alive. The loader must be owned
    // by a shared_ptr, or the lock yields null and the job does nothing.
    std::weak_ptr<Object> self = weak_from_this();
    Player& p = player();
    p.post([self, request, baseName, &p] {
        auto keep = std::static_pointer_cast<Loader>(self.lock());
        if (!keep || keep->request_ != request) return;
        // A base name is a plain file name: no folders, no way out of the assets.
        if (baseName.empty() || baseName.find_first_of("/\\") != std::string::npos ||
            baseName == "." || baseName == "..") {
            p.warn("loader: refused asset name \"" + baseName + "\"");
            return;
        }
        const auto file = p.options().assetRoot / baseName / (baseName + ".json");
        try {
            auto lib = loadLibraryFile(file, p.options().files);
            auto clip = instantiate(p, lib, lib->root);
            // The clip is attached before it enters its first frame so that its set-up can see its
            // parent; Complete follows once both are done.
            keep->finish(clip);
            clip->enterFirstFrame();
            Event e;
            e.type = EventType::Complete;
            keep->dispatchEvent(e);
        } catch (const std::exception& ex) {
            p.warn(std::string("loader: ") + ex.what());
        }
    });
}

void Loader::loadBytes(std::vector<unsigned char> png) {
    const int request = ++request_;
    std::weak_ptr<Object> self = weak_from_this();
    Player& p = player();
    // Mutable so that the captured bytes can be moved into the bitmap; their size is read before
    // that move.
    p.post([self, request, png = std::move(png), &p]() mutable {
        auto keep = std::static_pointer_cast<Loader>(self.lock());
        if (!keep || keep->request_ != request) return;
        auto size = Bitmap::pngSize(png);
        if (!size) {
            p.warn("loader: the bytes are no PNG image");
            return;
        }
        keep->finish(std::make_shared<Bitmap>(p, std::move(png), size->first, size->second));
        Event e;
        e.type = EventType::Complete;
        keep->dispatchEvent(e);
    });
}

void Loader::finish(DisplayPtr content) {
    // Clears every child, including any added by other code.
    removeChildren();
    content_ = std::move(content);
    addChild(content_);
}

}  // namespace rt
