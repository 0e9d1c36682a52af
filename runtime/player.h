// The player: stage, clock and frame loop, the event queue, input routing,
// drags, timers, sound playbacks and the debug log.
//
// One thread. Hosts queue platform events (post) and drive time
// (advanceTo); events are delivered one after another between frames, and
// timers fire in time order. Display frame n falls at exactly n * 1000 / fps ms.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "runtime/artwork.h"
#include "runtime/audio_device.h"
#include "runtime/display.h"
#include "runtime/event.h"
#include "runtime/media.h"
#include "runtime/movie_clip.h"
#include "runtime/stage.h"

namespace rt {

// The running application: key presses, deactivation and activation.
class Application : public Object {
  public:
    explicit Application(Player& player) : player_(&player) {}
    void exit();

  private:
    Player* player_;
};

enum class InputMode { None, Gesture, TouchPoint };

struct PlayerOptions {
    std::filesystem::path assetRoot = "assets";
    // Where assets under assetRoot are read from (the quit dialog, sounds);
    // null: the plain file system.
    std::shared_ptr<const Files> files;
    std::string language = "en";         // primary language code
    std::vector<std::string> languages;  // ordered list; empty: the primary code
    bool accelerometer = true;
    unsigned seed = 0;  // of the player's random numbers
};

class Player {
  public:
    Player(std::shared_ptr<const Library> library, ClassRegistry classes, PlayerOptions options,
           std::unique_ptr<AudioDevice> audio = nullptr);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // Makes the root clip of the library, adds it to the stage, runs frame 1.
    void start();

    Stage& stage() { return *stage_; }
    const std::shared_ptr<Stage>& stagePtr() const { return stage_; }
    std::shared_ptr<MovieClip> root() const { return root_; }
    Application& application() { return *application_; }
    const std::shared_ptr<const Library>& library() const { return library_; }
    const ClassRegistry& classes() const { return classes_; }
    const PlayerOptions& options() const { return options_; }

    // --- time ---
    double now() const { return now_; }
    long frameCount() const { return frames_; }
    double fps() const { return library_->stage.fps; }
    double frameTime(long n) const { return double(n) * 1000.0 / fps(); }
    // Runs queued events, timers and display frames in time order up to t ms.
    void advanceTo(double t);
    void runFrames(long n) { advanceTo(frameTime(frames_ + n)); }
    // Runs once after every display frame (a host draws there).
    std::function<void()> onFrame;

    // --- platform events: queued by a host, delivered between frames ---
    void post(std::function<void()> event);  // thread-safe
    // Called on the posting thread after each post (a host that sleeps
    // wakes there); set before start.
    std::function<void()> onPosted;
    // When the next timer or task of the player falls due, if any.
    std::optional<double> nextDue() const;
    void deliverEvents();
    std::size_t pendingEvents() const;

    void touchBegin(int id, Point stagePoint);
    void touchMove(int id, Point stagePoint);
    void touchEnd(int id, Point stagePoint);
    void mouseDown(Point stagePoint);
    void mouseMove(Point stagePoint);
    void mouseUp(Point stagePoint);
    void keyDown(Key key);
    void deactivate();
    void activate();
    void accelerometerUpdate(double x, double y, double z);
    void soundEnded(int voice);  // a device's natural end of a voice
    Point pointer() const { return pointer_; }

    // The topmost shown clip or text field under a stage point, or null.
    DisplayObject* hitTest(Point stagePoint) const;

    // --- settings ---
    InputMode inputMode() const { return inputMode_; }
    void setInputMode(InputMode m) { inputMode_ = m; }
    const std::string& language() const { return language_; }
    const std::vector<std::string>& languages() const { return languages_; }
    void setLanguage(std::string primary, std::vector<std::string> list = {});
    bool accelerometerSupported() const { return options_.accelerometer; }
    // Optional test of a drawing's painted shape at a point of its box (a
    // renderer installs one); without it the whole box counts.
    std::function<bool(const DrawingAsset&, Point)> drawingHitTest;

    // --- drags ---
    // A drag of obj by touch point id; bounds in the parent's coordinates.
    // Starting the drag already running for obj and id keeps its offset.
    void startTouchDrag(DisplayObject& obj, int id, bool lockCenter = false,
                        std::optional<Rect> bounds = std::nullopt);
    void stopTouchDrag(DisplayObject& obj, int id);
    // A drag that follows the mouse pointer.
    void startDrag(DisplayObject& obj, bool lockCenter = false,
                   std::optional<Rect> bounds = std::nullopt);
    void stopDrag();
    bool isDragging(const DisplayObject& obj) const;

    // --- sound ---
    void stopAllSounds();
    // Playbacks sounding now, oldest first.
    std::vector<std::shared_ptr<SoundChannel>> activeSounds() const;
    // Ends the newest playback of key now, as if it reached its end.
    bool endSound(const std::string& key);
    AudioDevice& audio() { return *audio_; }

    // --- log ---
    // Every observable event: "trace TEXT", "play KEY", "stop KEY", "end KEY",
    // "stopall", "exit".
    std::function<void(double timeMs, const std::string& line)> onLog;
    void trace(const std::string& text) { log("trace " + text); }
    void log(const std::string& line);
    // Diagnostics for developers (standard error), never shown to the child.
    void warn(const std::string& text) const;

    // A uniform random whole number in [lo, hi].
    int randomInt(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

    // --- exit ---
    void exit();
    bool exited() const { return exited_; }

    // --- bookkeeping for the runtime's own objects ---
    ListenerTable& enterFrameTable() { return *enterFrame_; }
    std::size_t liveTimers() const { return timers_.size(); }
    std::size_t liveAccelerometers() const { return accelerometers_.size(); }
    std::size_t liveListeners() const;

  private:
    friend class Timer;
    friend class Accelerometer;
    friend class Sound;
    friend class SoundChannel;
    friend class Loader;

    struct Scheduled {
        double due;
        long seq;
        Timer* timer;                // a timer, or
        std::function<void()> task;  // a task of the player's own
    };
    struct Touch {
        int id;
        bool primary;
        Point start;
        Point last;
        std::weak_ptr<Object> beginTarget;
    };
    struct Drag {
        std::weak_ptr<DisplayObject> obj;
        Point offset;
        std::optional<Rect> bounds;
    };

    void runFrame();
    void schedule(Timer* t, double due);
    void unschedule(Timer* t);
    void scheduleTask(double due, std::function<void()> task);
    void dispatchInput(EventType type, DisplayObject* target, Point stagePoint, int touchId,
                       bool primary);
    void followDrag(Drag& d, Point stagePoint);
    DisplayObject* dragTarget(int id) const;
    int startVoice(int soundId, const std::string& key, std::shared_ptr<SoundChannel>& out);
    void stopVoice(SoundChannel& ch, bool logIt);
    void finishVoice(int voice);
    void removeTouch(int id);

    std::shared_ptr<const Library> library_;
    ClassRegistry classes_;
    PlayerOptions options_;
    std::unique_ptr<AudioDevice> audio_;
    std::shared_ptr<Stage> stage_;
    std::shared_ptr<MovieClip> root_;
    std::shared_ptr<Application> application_;
    std::shared_ptr<ListenerTable> enterFrame_;

    double now_ = 0;
    long frames_ = 0;
    long seq_ = 0;
    std::vector<Scheduled> schedule_;
    std::vector<Timer*> timers_;
    std::vector<Accelerometer*> accelerometers_;

    mutable std::mutex queueMutex_;
    std::deque<std::function<void()>> queue_;

    InputMode inputMode_ = InputMode::Gesture;
    std::string language_;
    std::vector<std::string> languages_;
    std::vector<Touch> touches_;
    std::map<int, Drag> touchDrags_;
    std::optional<Drag> pointerDrag_;
    Point pointer_{};
    std::weak_ptr<Object> mouseDownTarget_;

    int nextVoice_ = 1;
    std::vector<std::shared_ptr<SoundChannel>> active_;
    bool exited_ = false;
    std::mt19937 rng_;
    std::vector<std::shared_ptr<MovieClip>> frameClips_;
    std::vector<Container*> frameStack_;
};

}  // namespace rt
