// The series' sound catalogue, as far as this book needs it: the menu
// sounds and the character voices, with the same files as soundFumboV04
// (the SERIES_SOUND lines of sound/soundFumboV04.def). The book plays only
// playquit() and playonglets(). Its sounds are other sounds than those of
// soundFumboV04, with slots of their own; the event log shows their keys
// as "soundFumbo.quit" and so on.
#pragma once

#include "sound/catalogue.h"

namespace rt {
class Player;
}

class soundFumbo {
    enum Index : std::size_t {
#define BOOK_SOUND(folder, key, name, file)
#define SERIES_SOUND(folder, key, name, file) index_##key,
#include "sound/soundFumboV04.def"
        soundCount_
    };

  public:
    soundFumbo() = delete;

    // As soundFumboV04::attach.
    static void attach(rt::Player* player);
    static sound::Catalogue& catalogue();
    static constexpr std::size_t size() {
        return soundCount_;
    }

#define BOOK_SOUND(folder, key, name, file)
#define SERIES_SOUND(folder, key, name, file)                         \
    static constexpr sound::SoundMember<soundFumbo> key{index_##key}; \
    static void play##name() {                                        \
        catalogue().play(index_##key);                                \
    }                                                                 \
    static constexpr sound::Slot<soundFumbo> stop##name{index_##key};
#include "sound/soundFumboV04.def"
};
