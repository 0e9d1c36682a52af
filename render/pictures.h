// Where the pixels of drawings and texts come from. A process draws from
// one picture pack when it is given one (always in the device build, which
// has no other way) and from the pictures' sources otherwise; a picture the
// pack lacks is drawn from its source where the build can, else missing:
// named on standard error once, and drawn as nothing. Where the sources are
// at hand, so is a drawing whose file changed since the pack was made, and
// one the pack holds only smaller.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/pack.h"
#include "render/raster.h"

namespace rt {
struct Library;
struct TextSpec;
}  // namespace rt

namespace render {

// The pack to draw from from now on (null: none). Set once at start-up,
// before any picture is drawn.
void usePicturePack(std::shared_ptr<const PicturePack> pack);
std::shared_ptr<const PicturePack> picturePack();

// The picture of a drawing or text look, unturned, at its scale; drawn
// from its source (on the group's threads) where the pack lacks it.
// Its pixels in memory from memory when it has some.
Raster drawPicture(const Look& look, JobGroup* jobs = nullptr, const PixelSource& memory = {});

// Whether drawPicture reads this look from the pack as it is: at its scale,
// unturned, with no colour, filter or opacity drawn into it (a copy kept
// elsewhere on disk would only repeat the pack).
bool packShowsAsIs(const Look& look);

// Called, on the drawing thread, with every drawing and text look drawn
// from its source and what it drew (the pack tool keeps what the book
// draws). Set before drawing starts.
using PictureWatcher = std::function<void(const Look&, const Raster&)>;
void watchPictures(PictureWatcher watcher);

// Pictures missing from a pack: every drawing of the artwork, and every
// text its symbols place in each of the languages, by name.
std::vector<std::string> missingPictures(const rt::Library& lib, const PicturePack& pack,
                                         const std::vector<std::string>& languages);
// The look of a text the artwork places (as a text field shows it: the
// table of the placement's language or the given one, English when
// missing; the placement's literal text otherwise), at scale 1.
Look placedTextLook(const rt::Library& lib, const rt::TextSpec& spec, const std::string& language);

}  // namespace render
