// The book's sound catalogue: every sound by its key, in the order of
// sound/soundFumboV04.def. For each key K:
//
//   soundFumboV04::K           the sound (made at the catalogue's first use)
//   soundFumboV04::playK()     starts a new playback of K
//   soundFumboV04::stopK       the playback slot: the newest playback of K
//
// (persoCredit: playPersoCredit, stopPersoCredit.) The usual pattern:
//
//   soundFumboV04::playintro();
//   soundFumboV04::stopintro.addEventListener(rt::EventType::SoundComplete, this,
//                                             &Page::ecoutestopintro);
//   ... and in ecoutestopintro, the same removeEventListener.
#pragma once

#include "sound/catalogue.h"

namespace rt {
class Player;
}

class soundFumboV04 {
    enum Index : std::size_t {
#define BOOK_SOUND(folder, key, name, file) index_##key,
#define SERIES_SOUND BOOK_SOUND
#include "sound/soundFumboV04.def"
        soundCount_
    };

  public:
    soundFumboV04() = delete;

    // Binds the catalogue to the running player (null: to none), forgetting
    // every sound and slot; its sounds are made at the next use.
    static void attach(rt::Player* player);
    static sound::Catalogue& catalogue();
    static constexpr std::size_t size() {
        return soundCount_;
    }

#define BOOK_SOUND(folder, key, name, file)                              \
    static constexpr sound::SoundMember<soundFumboV04> key{index_##key}; \
    static void play##name() {                                           \
        catalogue().play(index_##key);                                   \
    }                                                                    \
    static constexpr sound::Slot<soundFumboV04> stop##name{index_##key};
#define SERIES_SOUND BOOK_SOUND
#include "sound/soundFumboV04.def"
};
