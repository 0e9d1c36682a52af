/*
 * Stores listeners in tables and calls them in the order they were added. An entry records its
 * owner and its target, and both objects remember the table, so that their destructors can take
 * the entry out again. Removal first marks an entry and then compacts the table, which waits while
 * a dispatch is running. An object makes its own table on first use, while a table shared by
 * several objects tells them apart by target. Tables must be held by a shared_ptr, since add() and
 * dispatch() call shared_from_this().
 */
#include "runtime/event.h"

#include <algorithm>

namespace rt {

const char* eventTypeName(EventType t) {
    switch (t) {
        case EventType::EnterFrame:
            return "enterFrame";
        case EventType::TouchBegin:
            return "touchBegin";
        case EventType::TouchMove:
            return "touchMove";
        case EventType::TouchEnd:
            return "touchEnd";
        case EventType::TouchTap:
            return "touchTap";
        case EventType::MouseDown:
            return "mouseDown";
        case EventType::MouseMove:
            return "mouseMove";
        case EventType::MouseUp:
            return "mouseUp";
        case EventType::Click:
            return "click";
        case EventType::TimerComplete:
            return "timerComplete";
        case EventType::SoundComplete:
            return "soundComplete";
        case EventType::Complete:
            return "complete";
        case EventType::KeyDown:
            return "keyDown";
        case EventType::Deactivate:
            return "deactivate";
        case EventType::Activate:
            return "activate";
        case EventType::AccelerometerUpdate:
            return "accelerometerUpdate";
    }
    // Reached only by a value that none of the cases matches.
    return "?";
}

// Returns false only for a repeated key, in which case the earlier handler and owner stay in
// place. A listener without a key can be added repeatedly, and remove() cannot find it.
bool ListenerTable::add(EventType type, Object* target, Object* owner, Handler fn,
                        const ListenerKey* key) {
    if (key) {
        // The same listener on the same target: nothing changes.
        for (const auto& e : entries_)
            if (!e->removed && e->type == type && e->hasKey && e->key == *key &&
                e->targetRaw == target)
                return false;
    }
    auto e = std::make_shared<Entry>();
    e->type = type;
    if (key) {
        e->key = *key;
        e->hasKey = true;
    }
    e->ownerRaw = owner;
    if (owner) {
        e->owner = owner->weak_from_this();
        // Inside the owner's constructor no shared_ptr holds it yet, so the weak pointer is empty;
        // the flag tells that case from an owner that has since died.
        e->ownerManaged = !e->owner.expired();
        owner->involve(shared_from_this());
    }
    e->targetRaw = target;
    if (target) {
        e->target = target->weak_from_this();
        if (target != owner) target->involve(shared_from_this());
    }
    e->fn = std::move(fn);
    entries_.push_back(std::move(e));
    return true;
}

bool ListenerTable::remove(EventType type, const ListenerKey& key, const Object* target) {
    for (auto& e : entries_) {
        if (!e->removed && e->type == type && e->hasKey && e->key == key &&
            (!target || e->targetRaw == target)) {
            // The mark also stops a dispatch under way from calling this entry. compact() may
            // erase from the list being walked, so the loop has to end here.
            e->removed = true;
            compact();
            return true;
        }
    }
    return false;
}

// Called from the destructor of Object, when weak pointers to it have already expired, so entries
// are matched by raw address.
void ListenerTable::removeObject(const Object* obj) {
    bool any = false;
    for (auto& e : entries_) {
        if (!e->removed && (e->ownerRaw == obj || e->targetRaw == obj)) {
            e->removed = true;
            any = true;
        }
    }
    // Compacting waits until the loop is over, as erasing would invalidate its iterators.
    if (any) compact();
}

bool ListenerTable::has(EventType type, const Object* target) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
        return !e->removed && e->type == type && (!target || e->targetRaw == target);
    });
}

bool ListenerTable::has(EventType type, const ListenerKey& key, const Object* target) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) {
        return !e->removed && e->type == type && e->hasKey && e->key == key &&
               (!target || e->targetRaw == target);
    });
}

std::size_t ListenerTable::count() const {
    return std::count_if(entries_.begin(), entries_.end(),
                         [](const auto& e) { return !e->removed; });
}

void ListenerTable::compact() {
    // With nested dispatches, the marked entries stay until the outermost one ends.
    if (dispatching_ > 0) return;
    std::erase_if(entries_, [](const auto& e) { return e->removed; });
}

void ListenerTable::dispatch(Event& e, const Object* targetFilter) {
    // Handlers may change the table while they run. If A, B and C are listed and A removes B and
    // adds D, then A and C run now and D waits for the next dispatch.
    std::vector<std::shared_ptr<Entry>> snapshot;
    for (const auto& entry : entries_)
        if (!entry->removed && entry->type == e.type &&
            (!targetFilter || entry->targetRaw == targetFilter))
            snapshot.push_back(entry);
    if (snapshot.empty()) return;
    // A handler may drop the last other reference to this table. Declared before inDispatch, this
    // one is released after it, so the guard's destructor still has a table to compact.
    auto self = shared_from_this();
    // Counts this dispatch while it runs, however it ends: a handler that
    // throws leaves the table out of dispatch, and compacted.
    struct InDispatch {
        ListenerTable& table;
        explicit InDispatch(ListenerTable& t) : table(t) { ++table.dispatching_; }
        ~InDispatch() {
            --table.dispatching_;
            table.compact();
        }
        InDispatch(const InDispatch&) = delete;
        InDispatch& operator=(const InDispatch&) = delete;
    } inDispatch(*this);
    for (const auto& entry : snapshot) {
        if (entry->removed) continue;
        // A listener added before its owner or target was held by a
        // shared_ptr (from a constructor) is kept alive like the others once
        // it is; until its end removes the entry, the raw pointers are valid.
        if (!entry->ownerManaged && entry->ownerRaw) {
            entry->owner = const_cast<Object*>(entry->ownerRaw)->weak_from_this();
            entry->ownerManaged = !entry->owner.expired();
        }
        if (entry->targetRaw && entry->target.expired())
            entry->target = const_cast<Object*>(entry->targetRaw)->weak_from_this();
        std::shared_ptr<Object> keepOwner;
        if (entry->ownerManaged) {
            keepOwner = entry->owner.lock();
            // The owner has gone, so its handler must not run; the guard compacts the marked entry
            // away afterwards.
            if (!keepOwner) {
                entry->removed = true;
                continue;
            }
        }
        // Like keepOwner, holds the object until the handler returns, even if the handler drops
        // other references to it.
        std::shared_ptr<Object> keepTarget = entry->target.lock();
        Object* previous = e.currentTarget;
        // Without a filter, each entry brings its own target; with one, dispatchEvent() has
        // already set it.
        if (!targetFilter && entry->targetRaw)
            e.currentTarget = const_cast<Object*>(entry->targetRaw);
        entry->fn(e);  // the snapshot keeps the entry alive even if it is removed
        e.currentTarget = previous;
    }
}

Object::~Object() {
    // Tables are held weakly, so one that ended before this object is simply skipped.
    for (auto& weak : involved_)
        if (auto t = weak.lock()) t->removeObject(this);
}

void Object::involve(const std::shared_ptr<ListenerTable>& t) {
    for (auto& weak : involved_)
        if (weak.lock() == t) return;
    // Dropping dead tables here keeps the list from growing in a long-lived object.
    std::erase_if(involved_, [](const auto& w) { return w.expired(); });
    involved_.push_back(t);
}

ListenerTable& Object::table() {
    // Made on first use, so the other methods must allow for a null listeners_.
    if (!listeners_) listeners_ = std::make_shared<ListenerTable>();
    return *listeners_;
}

void Object::addListener(EventType type, Object* owner, Handler fn, const ListenerKey* key) {
    table().add(type, this, owner, std::move(fn), key);
}

void Object::removeListener(EventType type, const ListenerKey& key) {
    if (listeners_) listeners_->remove(type, key, this);
}

bool Object::hasListener(EventType type, const ListenerKey& key) const {
    return listeners_ && listeners_->has(type, key);
}

bool Object::hasListener(EventType type) const {
    return listeners_ && listeners_->has(type);
}

bool Object::hasEventListener(EventType type) const {
    // Goes through the virtual hasListener(), so a display object answers for enter-frame from the
    // player's table.
    return hasListener(type);
}

void Object::dispatchEvent(Event& e) {
    if (!listeners_) return;
    Object* previous = e.currentTarget;
    e.currentTarget = this;
    // Keeps the table alive should a handler destroy this object; after the dispatch only the
    // event is touched, no member.
    auto keep = listeners_;
    keep->dispatch(e, this);
    e.currentTarget = previous;
}

}  // namespace rt
