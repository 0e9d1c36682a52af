// Events and listener tables with listener identity.
//
// A listener is a handler plus the object whose code it calls (its owner).
// Adding the same member handler of the same owner to the same event twice
// changes nothing; removing one that is not attached changes nothing. A
// listener added during a dispatch is first called by the next dispatch; one
// removed during a dispatch is not called later in it. The owner is kept
// alive while its handler runs, and every listener an owner holds ends with
// the owner.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

namespace rt {

class Object;
class DisplayObject;

enum class EventType {
    EnterFrame,
    TouchBegin,
    TouchMove,
    TouchEnd,
    TouchTap,
    MouseDown,
    MouseMove,
    MouseUp,
    Click,
    TimerComplete,
    SoundComplete,
    Complete,
    KeyDown,
    Deactivate,
    Activate,
    AccelerometerUpdate,
};

const char* eventTypeName(EventType t);

// Key codes of the keys the application hears.
enum class Key {
    Back = 0x01000016,
    Escape = 27,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Other = 0
};

struct Event {
    EventType type = EventType::EnterFrame;
    DisplayObject* target = nullptr;  // the touched object, for input events
    Object* currentTarget = nullptr;  // the object whose listener runs
    double stageX = 0, stageY = 0;    // input position in stage coordinates
    double localX = 0, localY = 0;    // the same in the current target's coordinates
    int touchPointID = 0;
    bool isPrimaryTouchPoint = false;
    double accelerationX = 0, accelerationY = 0, accelerationZ = 0;
    Key keyCode = Key::Other;

    void preventDefault() { defaultPrevented = true; }
    bool isDefaultPrevented() const { return defaultPrevented; }
    void stopPropagation() { propagationStopped = true; }

    bool defaultPrevented = false;
    bool propagationStopped = false;
};

using Handler = std::function<void(Event&)>;

// Identity of a member handler: its owner, its class and the bytes of the
// member pointer.
struct ListenerKey {
    const void* owner = nullptr;
    std::type_index cls = typeid(void);
    std::array<unsigned char, 2 * sizeof(void*)> fn{};
    bool operator==(const ListenerKey&) const = default;

    template <class C, class F>
    static ListenerKey of(const C* owner, F C::*member) {
        static_assert(sizeof(member) <= 2 * sizeof(void*), "unsupported member pointer");
        ListenerKey k;
        k.owner = owner;
        k.cls = typeid(C);
        std::memcpy(k.fn.data(), &member, sizeof(member));
        return k;
    }
};

class ListenerTable : public std::enable_shared_from_this<ListenerTable> {
  public:
    struct Entry {
        EventType type;
        ListenerKey key;
        bool hasKey = false;
        const Object* ownerRaw = nullptr;
        std::weak_ptr<Object> owner;
        bool ownerManaged = false;
        const Object* targetRaw = nullptr;  // the dispatcher the listener is on
        std::weak_ptr<Object> target;
        Handler fn;
        bool removed = false;
    };

    // Adds a listener; returns false when the same keyed listener is attached.
    bool add(EventType type, Object* target, Object* owner, Handler fn, const ListenerKey* key);
    bool remove(EventType type, const ListenerKey& key, const Object* target = nullptr);
    // Ends every listener whose owner or target is obj.
    void removeObject(const Object* obj);
    // When target is set, only listeners on that target count.
    bool has(EventType type, const Object* target = nullptr) const;
    bool has(EventType type, const ListenerKey& key, const Object* target = nullptr) const;
    std::size_t count() const;

    // Calls the listeners of e.type attached before this call, in order.
    // When targetFilter is set, only listeners on that target are called.
    void dispatch(Event& e, const Object* targetFilter = nullptr);

  private:
    void compact();
    std::vector<std::shared_ptr<Entry>> entries_;
    int dispatching_ = 0;
};

// Base of every object that dispatches events or owns listeners.
class Object : public std::enable_shared_from_this<Object> {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Listener as a member handler of owner: identity is (owner, handler).
    template <class C, class R>
    void addEventListener(EventType type, C* owner, R (C::*handler)(Event&)) {
        const ListenerKey key = ListenerKey::of(owner, handler);
        addListener(
            type, owner, [owner, handler](Event& e) { (owner->*handler)(e); }, &key);
    }
    template <class C, class R>
    void removeEventListener(EventType type, C* owner, R (C::*handler)(Event&)) {
        removeListener(type, ListenerKey::of(owner, handler));
    }
    template <class C, class R>
    bool hasEventListener(EventType type, C* owner, R (C::*handler)(Event&)) const {
        return hasListener(type, ListenerKey::of(owner, handler));
    }
    // Anonymous listener, owned by owner (or by this object when owner is null).
    void addEventListener(EventType type, Handler fn, Object* owner = nullptr) {
        addListener(type, owner ? owner : this, std::move(fn), nullptr);
    }
    bool hasEventListener(EventType type) const;

    // Sends e to this object's listeners of e.type.
    void dispatchEvent(Event& e);

    std::size_t listenerCount() const { return listeners_ ? listeners_->count() : 0; }

  protected:
    virtual void addListener(EventType type, Object* owner, Handler fn, const ListenerKey* key);
    virtual void removeListener(EventType type, const ListenerKey& key);
    virtual bool hasListener(EventType type, const ListenerKey& key) const;
    virtual bool hasListener(EventType type) const;

    ListenerTable& table();

  private:
    friend class ListenerTable;
    void involve(const std::shared_ptr<ListenerTable>& t);
    std::shared_ptr<ListenerTable> listeners_;
    std::vector<std::weak_ptr<ListenerTable>> involved_;
};

}  // namespace rt
