// Timers, the accelerometer and sounds: the runtime objects that report
// back through events (and the loader, runtime/loader.h).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display.h"
#include "runtime/event.h"
#include "runtime/loader.h"
#include "runtime/movie_clip.h"

namespace rt {

class Player;

// A single-shot (or repeating) timer. Starting a running timer changes
// nothing; starting one that has completed runs it again from the start.
// TimerComplete is raised when the last repeat has fired.
class Timer : public Object {
  public:
    Timer(Player& player, double delayMs, int repeatCount = 1);
    ~Timer() override;

    void start();
    void stop();
    void reset();
    bool running() const { return running_; }
    int currentCount() const { return count_; }
    double delay() const { return delay_; }

  private:
    friend class Player;
    void fire();
    Player* player_;
    double delay_;
    int repeatCount_;
    int count_ = 0;
    bool running_ = false;
};

// Receives AccelerometerUpdate events while it lives (when the device has one).
class Accelerometer : public Object {
  public:
    explicit Accelerometer(Player& player);
    ~Accelerometer() override;
    static bool isSupported(const Player& player);

  private:
    Player* player_;
};

class SoundChannel;

// One packaged sound, identified in the event log by its key.
class Sound : public Object {
  public:
    Sound(Player& player, std::string key, std::filesystem::path path);
    const std::string& key() const { return key_; }
    const std::filesystem::path& path() const { return path_; }
    // Starts a new playback; earlier ones play on.
    std::shared_ptr<SoundChannel> play(double startMs = 0, int loops = 0);

  private:
    Player* player_;
    std::string key_;
    std::filesystem::path path_;
    int id_ = -1;
};

// One playing of a sound. Raises SoundComplete once at its natural end;
// a stopped playback raises nothing.
class SoundChannel : public Object {
  public:
    SoundChannel(Player& player, std::string key, int voice)
        : player_(&player), key_(std::move(key)), voice_(voice) {}
    void stop();
    bool isPlaying() const { return playing_; }
    const std::string& key() const { return key_; }
    int voice() const { return voice_; }

  private:
    friend class Player;
    Player* player_;
    std::string key_;
    int voice_;
    bool playing_ = true;
};

}  // namespace rt
