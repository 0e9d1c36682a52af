/*
 * Builds the series catalogue from the SERIES_SOUND lines alone, since BOOK_SOUND expands to
 * nothing here.
 */
#include "sound/soundFumbo.h"

namespace {

constexpr sound::Entry kEntries[] = {
#define BOOK_SOUND(folder, key, name, file)
#define SERIES_SOUND(folder, key, name, file) {folder, #key, file},
#include "sound/soundFumboV04.def"
};
// Table rows and enum indexes must match in number.
static_assert(std::size(kEntries) == soundFumbo::size());

}  // namespace

sound::Catalogue& soundFumbo::catalogue() {
    static sound::Catalogue sounds("soundFumbo.", kEntries);
    return sounds;
}

void soundFumbo::attach(rt::Player* player) {
    catalogue().attach(player);
}
