/*
 * Builds the book's catalogue from both kinds of line, SERIES_SOUND being an alias of BOOK_SOUND
 * here.
 */
#include "sound/soundFumboV04.h"

namespace {

constexpr sound::Entry kEntries[] = {
#define BOOK_SOUND(folder, key, name, file) {folder, #key, file},
#define SERIES_SOUND BOOK_SOUND
#include "sound/soundFumboV04.def"
};
static_assert(std::size(kEntries) == soundFumboV04::size());

}  // namespace

sound::Catalogue& soundFumboV04::catalogue() {
    // Constructed on the first call, then shared by all callers.
    static sound::Catalogue sounds("", kEntries);
    return sounds;
}

void soundFumboV04::attach(rt::Player* player) {
    catalogue().attach(player);
}
