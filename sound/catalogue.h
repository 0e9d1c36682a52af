// What the sound catalogues are made of: a table of sound keys and files,
// the sounds and playback slots made from it for one player, and the
// members through which the book reaches them (SoundMember, Slot).
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/event.h"
#include "runtime/media.h"

namespace rt {
class Player;
}

namespace sound {

// One line of a catalogue's table.
struct Entry {
    std::string_view folder;  // under AS/soundAS/
    std::string_view key;
    std::string_view file;

    // The file's path relative to the asset root.
    std::filesystem::path path() const {
        return std::filesystem::path("AS/soundAS") / folder / file;
    }
};

// The sounds and slots of one catalogue. Bound to a player, it creates
// every sound of its table, in table order, at its first use; until then,
// and while bound to no player, it holds nothing. Slot i holds the newest
// playback started by play(i).
class Catalogue {
  public:
    // logPrefix goes in front of each key to make the key of its sound, as
    // the event log shows it.
    Catalogue(std::string logPrefix, std::span<const Entry> entries)
        : logPrefix_(std::move(logPrefix)), entries_(entries) {}

    // Binds to a player (null: to none), forgetting the sounds and slots;
    // they are made afresh at the next use.
    void attach(rt::Player* player);
    rt::Player* player() const { return player_; }
    bool created() const { return !sounds_.empty(); }

    std::size_t size() const { return entries_.size(); }
    const Entry& entry(std::size_t i) const { return entries_[i]; }

    // The sound of entry i; null while bound to no player.
    rt::Sound* sound(std::size_t i);
    // Starts a new playback of entry i and puts it in slot i; earlier
    // playbacks play on. Does nothing while bound to no player.
    void play(std::size_t i);
    // The newest playback of entry i; null when the slot never held one.
    rt::SoundChannel* newest(std::size_t i) const;

  private:
    bool ensure();

    std::string logPrefix_;
    std::span<const Entry> entries_;
    rt::Player* player_ = nullptr;
    std::vector<std::shared_ptr<rt::Sound>> sounds_;
    std::vector<std::shared_ptr<rt::SoundChannel>> slots_;
};

// The member holding key K's sound: Cat::K. A value naming an entry of
// Cat's table; the sound itself lives in Cat::catalogue().
template <class Cat>
class SoundMember {
  public:
    constexpr explicit SoundMember(std::size_t index) : index_(index) {}
    // The sound (made with the rest of the catalogue at its first use);
    // null while the catalogue is bound to no player.
    rt::Sound* get() const { return Cat::catalogue().sound(index_); }
    rt::Sound* operator->() const { return get(); }
    std::string_view key() const { return Cat::catalogue().entry(index_).key; }
    // The file, relative to the asset root.
    std::filesystem::path path() const { return Cat::catalogue().entry(index_).path(); }
    constexpr std::size_t index() const { return index_; }

  private:
    std::size_t index_;
};

// The playback slot of key K: Cat::stopK. Everything it does acts on the
// newest playback of K, and does nothing when K was never played.
template <class Cat>
class Slot {
  public:
    constexpr explicit Slot(std::size_t index) : index_(index) {}

    // Stops the newest playback (raising no completion); earlier ones play on.
    void stop() const {
        if (auto* ch = newest()) ch->stop();
    }
    template <class C, class R>
    void addEventListener(rt::EventType type, C* owner, R (C::*handler)(rt::Event&)) const {
        if (auto* ch = newest()) ch->addEventListener(type, owner, handler);
    }
    template <class C, class R>
    void removeEventListener(rt::EventType type, C* owner, R (C::*handler)(rt::Event&)) const {
        if (auto* ch = newest()) ch->removeEventListener(type, owner, handler);
    }
    template <class C, class R>
    bool hasEventListener(rt::EventType type, C* owner, R (C::*handler)(rt::Event&)) const {
        auto* ch = newest();
        return ch && ch->hasEventListener(type, owner, handler);
    }
    // The newest playback, or null.
    rt::SoundChannel* playback() const { return newest(); }
    bool isPlaying() const {
        auto* ch = newest();
        return ch && ch->isPlaying();
    }

  private:
    rt::SoundChannel* newest() const { return Cat::catalogue().newest(index_); }
    std::size_t index_;
};

}  // namespace sound
