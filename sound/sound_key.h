// A sound key as a value: its play operation and its playback slot, for a
// key of either catalogue. Tables of hotspots and games name their sounds
// with it (`soundFumboV04::corde` converts to one), and code plays the key
// and hears the end of its newest playback through it, as through the
// catalogue's own `playK()` and `stopK`.
#pragma once

#include <cstddef>
#include <string_view>

#include "sound/catalogue.h"

namespace sound {

class Key {
  public:
    // No sound: playing it does nothing.
    constexpr Key() = default;
    template <class Cat>
    constexpr Key(SoundMember<Cat> member) : catalogue_(&Cat::catalogue), index_(member.index()) {}

    explicit operator bool() const { return catalogue_ != nullptr; }
    bool operator==(const Key& o) const { return catalogue_ == o.catalogue_ && index_ == o.index_; }

    // Starts a new playback and puts it in the key's slot; earlier
    // playbacks play on.
    void play() const {
        if (catalogue_) catalogue_().play(index_);
    }
    std::string_view name() const {
        return catalogue_ ? catalogue_().entry(index_).key : std::string_view{};
    }

    // --- the playback slot: everything acts on the newest playback ---
    rt::SoundChannel* playback() const {
        return catalogue_ ? catalogue_().newest(index_) : nullptr;
    }
    bool isPlaying() const {
        auto* ch = playback();
        return ch && ch->isPlaying();
    }
    // Stops the newest playback, raising no completion.
    void stop() const {
        if (auto* ch = playback()) ch->stop();
    }
    template <class C, class R>
    void addEventListener(rt::EventType type, C* owner, R (C::*handler)(rt::Event&)) const {
        if (auto* ch = playback()) ch->addEventListener(type, owner, handler);
    }
    template <class C, class R>
    void removeEventListener(rt::EventType type, C* owner, R (C::*handler)(rt::Event&)) const {
        if (auto* ch = playback()) ch->removeEventListener(type, owner, handler);
    }
    template <class C, class R>
    bool hasEventListener(rt::EventType type, C* owner, R (C::*handler)(rt::Event&)) const {
        auto* ch = playback();
        return ch && ch->hasEventListener(type, owner, handler);
    }

  private:
    Catalogue& (*catalogue_)() = nullptr;
    std::size_t index_ = 0;
};

}  // namespace sound
