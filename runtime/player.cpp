/*
 * Runs the movie on its own clock: advanceTo plays queued events, due timers and tasks, and frames
 * in time order, while the input methods find the object under a point and send events up its
 * chain of parents. The constructor builds the stage, start puts the root clip on it, and
 * advanceTo then drives everything. Other threads reach the player through post, whose queue is
 * emptied between steps. Listeners may remove objects, change touches or stop sounds at almost any
 * moment, so much of the code holds shared pointers or copies while they run. After exit, time
 * stops and queued events are dropped.
 */
#include "runtime/player.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace rt {

void Application::exit() {
    player_->exit();
}

Player::Player(std::shared_ptr<const Library> library, ClassRegistry classes, PlayerOptions options,
               std::unique_ptr<AudioDevice> audio)
    : library_(std::move(library)),
      classes_(std::move(classes)),
      options_(std::move(options)),
      audio_(audio ? std::move(audio) : std::make_unique<SilentAudio>()),
      enterFrame_(std::make_shared<ListenerTable>()),
      rng_(options_.seed) {
    stage_ = std::make_shared<Stage>(*this, library_->stage);
    application_ = std::make_shared<Application>(*this);
    setLanguage(options_.language, options_.languages);
    // The callback may come on the device's own thread, so it only queues the end; the channel
    // list is then changed while events are delivered.
    audio_->onEnded = [this](int voice) { post([this, voice] { soundEnded(voice); }); };
    // The default is filled in first so that the audio device gets the same file source as the
    // player.
    if (!options_.files) options_.files = diskFiles();
    audio_->files = options_.files;
}

Player::~Player() {
    // Display objects and timers still alive refer to this player; end them first.
    // The output is silenced before its callback goes: a device reports
    // natural ends from its own thread, and once nothing plays none can come.
    audio_->stopAll();
    audio_->onEnded = nullptr;
    root_.reset();
    stage_->removeChildren();
    active_.clear();
    stage_.reset();
    // What the application's and the per-frame listeners still hold (a
    // clip, a timer) refers to this player as well: it ends here, while
    // the player is whole, not after its timer list is gone.
    application_.reset();
    enterFrame_.reset();
    // Remaining entries hold bare timer pointers or tasks that captured this player; they are
    // dropped without running.
    schedule_.clear();
}

// The root joins the stage before it enters frame 1, so its first scripts already find themselves
// on the display. The clock does not move here.
void Player::start() {
    root_ = instantiate(*this, library_, library_->root);
    root_->setName("root");
    stage_->addChild(root_);
    root_->enterFirstFrame();
}

// The primary language is settled first because an empty list falls back to it: two empty
// arguments give "en" and a list of just "en".
void Player::setLanguage(std::string primary, std::vector<std::string> list) {
    language_ = primary.empty() ? "en" : std::move(primary);
    languages_ = list.empty() ? std::vector<std::string>{language_} : std::move(list);
}

void Player::log(const std::string& line) {
    if (onLog) onLog(now_, line);
}

void Player::warn(const std::string& text) const {
    std::cerr << "fumbo: " << text << "\n";
}

// Only sets a flag and logs once, so a script or listener can call it from inside its own object;
// the loops see the flag and stop.
void Player::exit() {
    if (exited_) return;
    exited_ = true;
    log("exit");
}

// --- time ---

void Player::advanceTo(double t) {
    // Items due at or before the next frame run ahead of it. If frames fall at 40 and 80 and
    // timers are due at 30 and 40, advancing to 50 fires the timer at 30, the one at 40, then the
    // frame at 40, and leaves the clock at 50.
    deliverEvents();
    while (!exited_) {
        const double nextFrame = frameTime(frames_ + 1);
        // The list is unsorted; the sequence number makes items due at the same time run in the
        // order they were scheduled.
        auto next = std::min_element(schedule_.begin(), schedule_.end(), [](auto& a, auto& b) {
            return a.due < b.due || (a.due == b.due && a.seq < b.seq);
        });
        if (next != schedule_.end() && next->due <= nextFrame && next->due <= t) {
            // Taken out before it runs, because running it may schedule or unschedule and so
            // invalidate the iterator. A timer that repeats must schedule itself again.
            Scheduled item = std::move(*next);
            schedule_.erase(next);
            // An overdue item runs at the present time; the clock never goes back for it.
            now_ = std::max(now_, item.due);
            if (item.timer)
                item.timer->fire();
            else
                item.task();
            deliverEvents();
            // Start over, since what just ran may have scheduled something due before the next
            // frame.
            continue;
        }
        if (nextFrame > t) break;
        now_ = nextFrame;
        runFrame();
    }
    // Time moves to t even when nothing was due, but stays at the moment of exit once the player
    // has exited.
    if (!exited_) now_ = std::max(now_, t);
}

void Player::runFrame() {
    // Counted first, so the next frame time that advanceTo works out is already the following one.
    ++frames_;
    deliverEvents();
    // Timeline: every playing clip on the display advances one frame. Clips
    // made during this pass start moving on the next frame.
    // The two lists keep their storage from frame to frame: a steady frame
    // allocates nothing.
    auto& clips = frameClips_;
    auto& stack = frameStack_;
    clips.clear();
    // No script runs during this walk, so bare pointers are enough on the stack. A clip is listed
    // before the clips inside it.
    stack.assign(1, stage_.get());
    while (!stack.empty()) {
        Container* c = stack.back();
        stack.pop_back();
        const auto& kids = c->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            if (auto* cc = (*it)->asContainer()) {
                // The list shares ownership, since one clip's advance can remove another that is
                // still waiting its turn.
                if (auto clip = std::dynamic_pointer_cast<MovieClip>(*it)) clips.push_back(clip);
                stack.push_back(cc);
            }
        }
    }
    // A parent moves first, so a child whose span it has just left is off the stage by now and is
    // skipped.
    for (auto& clip : clips)
        if (clip->stage()) clip->advance();
    clips.clear();  // let go of clips removed meanwhile
    // Per-frame checks, in registration order.
    Event e;
    e.type = EventType::EnterFrame;
    // Runs after the clips have moved, so listeners see them on their new frames.
    enterFrame_->dispatch(e);
    deliverEvents();
    if (onFrame) onFrame();
}

// The entry does not own the timer: it must be unscheduled before it is destroyed, or the loop
// would fire a dead pointer.
void Player::schedule(Timer* t, double due) {
    schedule_.push_back({due, ++seq_, t, {}});
}

void Player::unschedule(Timer* t) {
    std::erase_if(schedule_, [t](const Scheduled& s) { return s.timer == t; });
}

// Tasks have no handle to cancel them by, so a task must check for itself that its work is still
// wanted, as finishVoice does.
void Player::scheduleTask(double due, std::function<void()> task) {
    schedule_.push_back({due, ++seq_, nullptr, std::move(task)});
}

// --- event queue ---

void Player::post(std::function<void()> event) {
    {
        // The lock covers just the queue, which is what lets another thread post.
        std::lock_guard lock(queueMutex_);
        queue_.push_back(std::move(event));
    }
    // Called with the lock released, on the posting thread, so the callback can ask for
    // pendingEvents without deadlock.
    if (onPosted) onPosted();
}

// Looks at timers and tasks only, not at the next frame or the event queue; empty when nothing is
// scheduled.
std::optional<double> Player::nextDue() const {
    std::optional<double> due;
    for (const Scheduled& s : schedule_)
        if (!due || s.due < *due) due = s.due;
    return due;
}

std::size_t Player::pendingEvents() const {
    std::lock_guard lock(queueMutex_);
    return queue_.size();
}

// Events leave one at a time and run without the lock, so an event can post another, which is
// delivered in this same call.
void Player::deliverEvents() {
    for (;;) {
        std::function<void()> ev;
        {
            std::lock_guard lock(queueMutex_);
            if (queue_.empty()) return;
            ev = std::move(queue_.front());
            queue_.pop_front();
        }
        // After exit the queue is still emptied, but its events are discarded.
        if (exited_) continue;
        ev();
    }
}

// --- input ---

namespace {
// Found without a target means that something is drawn at the point but takes no input itself; a
// container above it may still claim the hit.
struct Hit {
    bool found = false;
    DisplayObject* target = nullptr;
};

// Searches front to back, children before the object's own drawing. Hiding an object or using it
// as a mask takes its whole subtree out of the search.
Hit hitObject(DisplayObject& obj, const Matrix& parentToStage, Point stagePoint) {
    if (!obj.visible() || obj.usedAsMask()) return {};
    const Matrix toStage = parentToStage * obj.localMatrix();
    if (auto* c = obj.asContainer()) {
        // Later children lie in front, so the walk goes backwards and the first usable hit wins.
        const auto& kids = c->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
            Hit h = hitObject(**it, toStage, stagePoint);
            if (!h.found) continue;
            // A plain shape inside an interactive container with input enabled makes the container
            // the target. With that container's input disabled, the search goes on to the next
            // child behind.
            if (!c->mouseChildren() || !h.target) {
                // What the container draws counts as the container; one that
                // takes no input lets the point through to what lies behind.
                if (!c->mouseEnabled() || !c->isInteractive()) {
                    if (!c->mouseChildren() || !h.target) continue;
                } else {
                    h.target = c;
                }
            }
            return h;
        }
    }
    const Point local = toStage.inverted().apply(stagePoint);
    if (obj.hitContent(local)) {
        // A drawn object that takes no input is still reported, leaving the parent to decide.
        Hit h{true, nullptr};
        if (obj.isInteractive() && obj.mouseEnabled()) h.target = &obj;
        return h;
    }
    return {};
}

// The nearest object that contains both (each may be the other).
DisplayObject* commonAncestor(DisplayObject* a, DisplayObject* b) {
    // The first match going up from a is the nearest one. A press on a button's icon and a release
    // on its label meet at the button; objects in separate trees give null.
    for (DisplayObject* x = a; x; x = x->parent())
        for (DisplayObject* y = b; y; y = y->parent())
            if (x == y) return x;
    return nullptr;
}
}  // namespace

// Falls back to the stage, so callers can use the result without a null check. The pointer is not
// owned; callers lock it before listeners run.
DisplayObject* Player::hitTest(Point stagePoint) const {
    Hit h = hitObject(*stage_, Matrix{}, stagePoint);
    if (!h.found) return stage_.get();
    return h.target ? h.target : stage_.get();
}

void Player::dispatchInput(EventType type, DisplayObject* target, Point p, int touchId,
                           bool primary) {
    if (!target) return;
    // The chain from the target up to the stage, kept alive while it runs.
    std::vector<std::shared_ptr<Object>> chain;
    // The path is fixed before the first listener runs: removing an object halfway does not
    // shorten it.
    for (DisplayObject* o = target; o; o = o->parent()) {
        auto s = o->weak_from_this().lock();
        if (s) chain.push_back(std::move(s));
    }
    Event e;
    e.type = type;
    e.target = target;
    e.stageX = p.x;
    e.stageY = p.y;
    e.touchPointID = touchId;
    e.isPrimaryTouchPoint = primary;
    for (auto& o : chain) {
        auto* d = static_cast<DisplayObject*>(o.get());
        // Local coordinates are worked out again for each object on the way up, while the target
        // stays the same.
        const Point local = d->globalToLocal(p);
        e.localX = local.x;
        e.localY = local.y;
        d->dispatchEvent(e);
        // Checked after an object has been served, so the current object gets the event even if
        // the walk ends there.
        if (e.propagationStopped || exited_) break;
    }
}

// While a finger drags an object that is still on the stage, its moves and end go to that object,
// even if something else lies under the finger. Null sends the caller to hitTest.
DisplayObject* Player::dragTarget(int id) const {
    auto it = touchDrags_.find(id);
    if (it == touchDrags_.end()) return nullptr;
    auto obj = it->second.obj.lock();
    return obj && obj->stage() ? obj.get() : nullptr;
}

void Player::touchBegin(int id, Point p) {
    if (std::any_of(touches_.begin(), touches_.end(), [id](auto& t) { return t.id == id; }))
        touchEnd(id, p);  // a lost end: close the old touch first
    // Fixed for the touch's whole life. If fingers 1 and 2 are down and 1 lifts, 2 does not become
    // primary, nor does a new finger 3 until all are up.
    const bool primary = touches_.empty();
    DisplayObject* target = hitTest(p);
    // Recorded before any event goes out, so a listener for the beginning can already start a drag
    // with this id.
    touches_.push_back({id, primary, p, p, target->weak_from_this()});
    if (primary) pointer_ = p;
    auto keep = target->weak_from_this().lock();
    if (inputMode_ == InputMode::TouchPoint)
        dispatchInput(EventType::TouchBegin, target, p, id, primary);
    if (primary) {
        mouseDownTarget_ = target->weak_from_this();
        // The touch listener may have removed the target, in which case no mouse event follows.
        if (target->stage()) dispatchInput(EventType::MouseDown, target, p, id, true);
    }
}

void Player::touchMove(int id, Point p) {
    auto t = std::find_if(touches_.begin(), touches_.end(), [id](auto& t) { return t.id == id; });
    if (t == touches_.end()) return;
    t->last = p;
    // Copied, because the listeners below may change the touch list and leave t invalid.
    const bool primary = t->primary;
    // Drags move first, so listeners for the move see the object in its new place.
    if (auto d = touchDrags_.find(id); d != touchDrags_.end()) followDrag(d->second, p);
    if (primary) {
        pointer_ = p;
        if (pointerDrag_) followDrag(*pointerDrag_, p);
    }
    DisplayObject* target = dragTarget(id);
    if (!target) target = hitTest(p);
    auto keep = target->weak_from_this().lock();
    if (inputMode_ == InputMode::TouchPoint)
        dispatchInput(EventType::TouchMove, target, p, id, primary);
    if (primary && target->stage()) dispatchInput(EventType::MouseMove, target, p, id, true);
}

void Player::touchEnd(int id, Point p) {
    auto t = std::find_if(touches_.begin(), touches_.end(), [id](auto& t) { return t.id == id; });
    if (t == touches_.end()) return;
    // Brings drags and listeners to the final point before the end is announced. That runs
    // listeners, so the touch is looked up again afterwards.
    if (t->last != p) touchMove(id, p);
    t = std::find_if(touches_.begin(), touches_.end(), [id](auto& t) { return t.id == id; });
    if (t == touches_.end()) return;
    // A copy, since the dispatches below can change the list.
    const Touch touch = *t;
    DisplayObject* target = dragTarget(id);
    const bool wasDragging = target != nullptr;
    if (!target) target = hitTest(p);
    auto keep = target->weak_from_this().lock();
    if (inputMode_ == InputMode::TouchPoint)
        dispatchInput(EventType::TouchEnd, target, p, id, touch.primary);
    if (touch.primary && target->stage()) dispatchInput(EventType::MouseUp, target, p, id, true);
    // A tap: the touch began and ended on the same object, however far the
    // finger slid between (a small child's press slides), dragging or not.
    // What counts at the end is what lies under the finger.
    auto beginKeep = touch.beginTarget.lock();
    auto* begin = static_cast<DisplayObject*>(beginKeep.get());
    // The target of a drag is the dragged object, which bounds may have kept away from the finger,
    // so the end point is tested again.
    DisplayObject* under = wasDragging ? hitTest(p) : target;
    auto keepUnder = under->weak_from_this().lock();
    // Either object may have left the stage during the end events; then there is no tap.
    if (begin && begin->stage() && under->stage()) {
        if (DisplayObject* common = commonAncestor(begin, under)) {
            auto keepCommon = common->weak_from_this().lock();
            if (inputMode_ == InputMode::TouchPoint)
                dispatchInput(EventType::TouchTap, common, p, id, touch.primary);
            if (touch.primary && common->stage())
                dispatchInput(EventType::Click, common, p, id, true);
        }
    }
    // Last, so listeners for the end and the tap still find the touch down and its drag running.
    removeTouch(id);
}

// Nothing happens when the id is already gone. The drag begun by startDrag is separate and goes on
// until stopDrag.
void Player::removeTouch(int id) {
    std::erase_if(touches_, [id](auto& t) { return t.id == id; });
    // The finger is gone: what it dragged stays where it was left.
    touchDrags_.erase(id);
}

// The mouse path bypasses the touch list: it sends mouse events only, with id 0.
void Player::mouseDown(Point p) {
    pointer_ = p;
    DisplayObject* target = hitTest(p);
    auto keep = target->weak_from_this().lock();
    mouseDownTarget_ = keep;
    dispatchInput(EventType::MouseDown, target, p, 0, true);
}

void Player::mouseMove(Point p) {
    pointer_ = p;
    if (pointerDrag_) followDrag(*pointerDrag_, p);
    // Unlike touchMove, the event goes to whatever lies under the pointer, dragging or not.
    DisplayObject* target = hitTest(p);
    auto keep = target->weak_from_this().lock();
    dispatchInput(EventType::MouseMove, target, p, 0, true);
}

void Player::mouseUp(Point p) {
    pointer_ = p;
    DisplayObject* target = hitTest(p);
    auto keep = target->weak_from_this().lock();
    dispatchInput(EventType::MouseUp, target, p, 0, true);
    auto downKeep = mouseDownTarget_.lock();
    auto* down = static_cast<DisplayObject*>(downKeep.get());
    // Cleared before the click goes out, so one press gives at most one click.
    mouseDownTarget_.reset();
    if (down && down->stage() && target->stage())
        if (DisplayObject* common = commonAncestor(down, target)) {
            auto keepCommon = common->weak_from_this().lock();
            dispatchInput(EventType::Click, common, p, 0, true);
        }
}

void Player::keyDown(Key key) {
    Event e;
    e.type = EventType::KeyDown;
    e.keyCode = key;
    application_->dispatchEvent(e);
    // Listeners run first and can keep the player going by preventing the default.
    if (key == Key::Back && !e.isDefaultPrevented()) exit();
}

void Player::deactivate() {
    Event e;
    e.type = EventType::Deactivate;
    application_->dispatchEvent(e);
}

void Player::activate() {
    Event e;
    e.type = EventType::Activate;
    application_->dispatchEvent(e);
}

void Player::accelerometerUpdate(double x, double y, double z) {
    if (!accelerometerSupported()) return;
    // The sensors are locked into a list of their own, because a listener may create or destroy
    // one during the loop.
    std::vector<std::shared_ptr<Object>> sensors;
    for (Accelerometer* a : accelerometers_)
        if (auto s = a->weak_from_this().lock()) sensors.push_back(std::move(s));
    for (auto& s : sensors) {
        // A fresh event for each sensor keeps one listener's changes from reaching the next
        // sensor.
        Event e;
        e.type = EventType::AccelerometerUpdate;
        e.accelerationX = x;
        e.accelerationY = y;
        e.accelerationZ = z;
        s->dispatchEvent(e);
    }
}

// --- drags ---

void Player::followDrag(Drag& d, Point stagePoint) {
    auto obj = d.obj.lock();
    // An object that is gone or has no parent is not moved, but the drag stays registered.
    if (!obj || !obj->parent()) return;
    const Point local = obj->parent()->globalToLocal(stagePoint);
    // The offset is in the parent's coordinates: an object at x = 100 grabbed at 110 has offset
    // 10, so a finger at 150 puts it at 140.
    double x = local.x - d.offset.x, y = local.y - d.offset.y;
    if (d.bounds) {
        // Limits the object's position, not its edges: with a right bound of 130, that 140 becomes
        // 130. The bounds must not have negative width or height, as std::clamp needs low before
        // high.
        x = std::clamp(x, d.bounds->x, d.bounds->right());
        y = std::clamp(y, d.bounds->y, d.bounds->bottom());
    }
    obj->setX(x);
    obj->setY(y);
}

void Player::startTouchDrag(DisplayObject& obj, int id, bool lockCenter,
                            std::optional<Rect> bounds) {
    auto t = std::find_if(touches_.begin(), touches_.end(), [id](auto& t) { return t.id == id; });
    if (t == touches_.end()) return;  // that finger is no longer down
    auto self = std::static_pointer_cast<DisplayObject>(obj.weak_from_this().lock());
    if (!self || !obj.parent()) return;
    if (auto it = touchDrags_.find(id); it != touchDrags_.end() && it->second.obj.lock() == self) {
        it->second.bounds = bounds;  // already running: keep its offset
        return;
    }
    // A zero offset, used when the centre is locked, brings the object's origin to the finger.
    Point offset{};
    if (!lockCenter) {
        const Point local = obj.parent()->globalToLocal(t->last);
        offset = {local.x - obj.x(), local.y - obj.y()};
    }
    Drag d{self, offset, bounds};
    // Applied at once, so centring and bounds take effect without waiting for a move.
    followDrag(d, t->last);
    // One drag per finger: this replaces whatever else the finger was dragging.
    touchDrags_[id] = std::move(d);
}

// Does nothing when the finger drags another object, so a late stop cannot end someone else's
// drag.
void Player::stopTouchDrag(DisplayObject& obj, int id) {
    auto it = touchDrags_.find(id);
    if (it != touchDrags_.end() && it->second.obj.lock().get() == &obj) touchDrags_.erase(it);
}

// There is a single pointer drag; a new one replaces the old. It starts from the last pointer
// position, which the mouse and the primary touch both set.
void Player::startDrag(DisplayObject& obj, bool lockCenter, std::optional<Rect> bounds) {
    auto self = std::static_pointer_cast<DisplayObject>(obj.weak_from_this().lock());
    if (!self || !obj.parent()) return;
    Point offset{};
    if (!lockCenter) {
        const Point local = obj.parent()->globalToLocal(pointer_);
        offset = {local.x - obj.x(), local.y - obj.y()};
    }
    pointerDrag_ = Drag{self, offset, bounds};
    followDrag(*pointerDrag_, pointer_);
}

void Player::stopDrag() {
    pointerDrag_.reset();
}

bool Player::isDragging(const DisplayObject& obj) const {
    for (auto& [id, d] : touchDrags_)
        if (d.obj.lock().get() == &obj) return true;
    return pointerDrag_ && pointerDrag_->obj.lock().get() == &obj;
}

// --- sound ---

int Player::startVoice(int soundId, const std::string& key, std::shared_ptr<SoundChannel>& out) {
    // Numbers go up with each start, so a late end for an old voice cannot match a newer one.
    const int voice = nextVoice_++;
    out = std::make_shared<SoundChannel>(*this, key, voice);
    // This list keeps the channel alive while it plays, even if the caller drops it.
    active_.push_back(out);
    log("play " + key);
    if (soundId < 0) {
        // An unusable file plays as silence that ends on the next turn, so
        // whoever waits for its end is not left waiting.
        scheduleTask(now_, [this, voice] { finishVoice(voice); });
        return voice;
    }
    audio_->start(soundId, voice);
    // For a device that reports no ends, the player's clock supplies one: started at 1000 with a
    // length of 250, the sound ends at 1250. A negative length counts as 0.
    if (!audio_->reportsEnds()) {
        const double length = std::max(0.0, audio_->durationMs(soundId));
        scheduleTask(now_ + length, [this, voice] { finishVoice(voice); });
    }
    return voice;
}

// A stopped sound sends no completion event. Clearing the flag first makes a second call do
// nothing.
void Player::stopVoice(SoundChannel& ch, bool logIt) {
    if (!ch.playing_) return;
    ch.playing_ = false;
    audio_->stop(ch.voice_);
    if (logIt) log("stop " + ch.key_);
    // Comes last, as it may drop the final reference to the channel.
    std::erase_if(active_, [&](auto& c) { return c.get() == &ch; });
}

void Player::soundEnded(int voice) {
    finishVoice(voice);
}

// Device reports, timed ends and endSound all meet here; the first to find the voice finishes it,
// and the others find nothing.
void Player::finishVoice(int voice) {
    auto it = std::find_if(active_.begin(), active_.end(),
                           [voice](auto& c) { return c->voice() == voice; });
    if (it == active_.end()) return;  // stopped meanwhile: no completion
    std::shared_ptr<SoundChannel> ch = *it;
    // Off the list and marked as stopped before listeners run, so they can start the next sound at
    // once; the local pointer keeps the channel alive meanwhile.
    active_.erase(it);
    ch->playing_ = false;
    log("end " + ch->key());
    Event e;
    e.type = EventType::SoundComplete;
    ch->dispatchEvent(e);
}

// No completion events are sent, and ends still queued or scheduled will find no voice.
void Player::stopAllSounds() {
    audio_->stopAll();
    for (auto& ch : active_) ch->playing_ = false;
    active_.clear();
    log("stopall");
}

// A copy of the list, so the caller can stop sounds while going through it; the channels
// themselves are shared.
std::vector<std::shared_ptr<SoundChannel>> Player::activeSounds() const {
    return active_;
}

// Ends the most recently started sound with this key as if it had played out, completion event
// included. It must return at once, since finishing changes the list being walked.
bool Player::endSound(const std::string& key) {
    for (auto it = active_.rbegin(); it != active_.rend(); ++it) {
        if ((*it)->key() == key) {
            const int voice = (*it)->voice();
            audio_->stop(voice);
            finishVoice(voice);
            return true;
        }
    }
    return false;
}

// Counts listeners of the per-frame table, the application and what hangs on the stage. Those on
// detached objects or on sound channels are left out.
std::size_t Player::liveListeners() const {
    std::size_t n = enterFrame_->count() + application_->listenerCount();
    std::vector<const DisplayObject*> stack{stage_.get()};
    while (!stack.empty()) {
        const DisplayObject* o = stack.back();
        stack.pop_back();
        n += o->listenerCount();
        if (auto* c = const_cast<DisplayObject*>(o)->asContainer())
            for (auto& k : c->children()) stack.push_back(k.get());
    }
    return n;
}

}  // namespace rt
