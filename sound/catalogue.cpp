/*
 * Creates a catalogue's sounds on demand and keeps the newest playback of each. Both sound() and
 * play() go through ensure(), which builds the whole table once per attach().
 */
#include "sound/catalogue.h"

#include "runtime/player.h"

namespace sound {

void Catalogue::attach(rt::Player* player) {
    // Even the same player starts afresh: a new player may live where an
    // old one did.
    slots_.clear();
    sounds_.clear();
    player_ = player;
}

bool Catalogue::ensure() {
    if (!player_) return false;
    // An empty list means not built yet; sounds and slots are filled together, so one index fits
    // both.
    if (sounds_.empty()) {
        const auto root = player_->options().assetRoot;
        sounds_.reserve(entries_.size());
        for (const Entry& e : entries_)
            sounds_.push_back(std::make_shared<rt::Sound>(*player_, logPrefix_ + std::string(e.key),
                                                          root / e.path()));
        slots_.assign(entries_.size(), nullptr);
    }
    return true;
}

rt::Sound* Catalogue::sound(std::size_t i) {
    return ensure() ? sounds_.at(i).get() : nullptr;
}

void Catalogue::play(std::size_t i) {
    if (!ensure()) return;
    slots_.at(i) = sounds_.at(i)->play(0, 0);
}

// Skips ensure(), so asking about a playback never creates the sounds; before that the slots are
// empty and the bounds test gives null.
rt::SoundChannel* Catalogue::newest(std::size_t i) const {
    return i < slots_.size() ? slots_[i].get() : nullptr;
}

}  // namespace sound
