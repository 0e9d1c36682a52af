#include "runtime/media.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "runtime/artwork.h"
#include "runtime/player.h"

namespace rt {

// --- Timer ---

Timer::Timer(Player& player, double delayMs, int repeatCount)
    : player_(&player), delay_(std::max(0.0, delayMs)), repeatCount_(std::max(0, repeatCount)) {
    player_->timers_.push_back(this);
}

Timer::~Timer() {
    player_->unschedule(this);
    std::erase(player_->timers_, this);
}

void Timer::start() {
    if (running_) return;
    if (repeatCount_ > 0 && count_ >= repeatCount_) count_ = 0;
    running_ = true;
    player_->schedule(this, player_->now() + delay_);
}

void Timer::stop() {
    if (!running_) return;
    running_ = false;
    player_->unschedule(this);
}

void Timer::reset() {
    stop();
    count_ = 0;
}

void Timer::fire() {
    ++count_;
    const bool done = repeatCount_ > 0 && count_ >= repeatCount_;
    if (done)
        running_ = false;
    else
        player_->schedule(this, player_->now() + delay_);
    if (done) {
        Event e;
        e.type = EventType::TimerComplete;
        dispatchEvent(e);
    }
}

// --- Accelerometer ---

Accelerometer::Accelerometer(Player& player) : player_(&player) {
    player_->accelerometers_.push_back(this);
}

Accelerometer::~Accelerometer() {
    std::erase(player_->accelerometers_, this);
}

bool Accelerometer::isSupported(const Player& player) {
    return player.accelerometerSupported();
}

// --- Sound ---

Sound::Sound(Player& player, std::string key, std::filesystem::path path)
    : player_(&player), key_(std::move(key)), path_(std::move(path)) {
    id_ = player_->audio().load(path_);
}

std::shared_ptr<SoundChannel> Sound::play(double, int) {
    std::shared_ptr<SoundChannel> ch;
    player_->startVoice(id_, key_, ch);
    return ch;
}

void SoundChannel::stop() {
    if (playing_) player_->stopVoice(*this, true);
}

// --- Loader ---

void Loader::load(const std::string& baseName) {
    const int request = ++request_;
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
            auto lib = loadLibraryFile(file);
            auto clip = instantiate(p, lib, lib->root);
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
    removeChildren();
    content_ = std::move(content);
    addChild(content_);
}

}  // namespace rt
