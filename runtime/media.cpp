/*
 * Timers, accelerometers and sounds that work through the player, which keeps the schedule, the
 * device lists and the audio voices. Timers and accelerometers register raw pointers when built
 * and take them out when destroyed, so the player must outlive them.
 */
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
    // Only a finished count starts over: 3 of 3 goes back to 0, while a timer stopped at 1 of 3
    // goes on from 1.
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
    // The running state is settled before the event goes out, so a TimerComplete listener can call
    // start() and have it take effect. Earlier repeats raise no event.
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
    // The result stays null unless the player sets a channel here.
    player_->startVoice(id_, key_, ch);
    return ch;
}

void SoundChannel::stop() {
    if (playing_) player_->stopVoice(*this, true);
}

}  // namespace rt
