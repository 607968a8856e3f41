#pragma once
// Typed multicast events. Handlers run synchronously in subscription order. The handler list is
// replaced whole on every subscribe and unsubscribe (copy on write) and raising walks the list it
// read at the start, so a handler may unsubscribe itself or others during a raise: removed
// handlers that have not run yet are skipped, added ones wait for the next raise.
//
// Unsubscribing is by identity: (object, member function) for member handlers, or the token
// returned by `subscribe` for free callables. A member handler whose object is an engine entity
// (a component) is dropped automatically once that entity is destroyed, so it can never run on
// a destroyed component even if its owner forgot to unsubscribe.
//
// A handler may destroy the object that owns the event (destroyImmediate) while it is raised:
// the raise then hands the rest of its list to their handlers without touching the event again.
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/id.h"

namespace engine {

template <class... Args>
class Event {
public:
    using Token = uint64_t;

    template <class C, class M>
    void subscribe(C* obj, M method) {
        Handler h;
        h.token = ++nextToken_;
        h.object = obj;
        h.method = methodKey(method);
        if constexpr (std::is_base_of_v<Entity, C>) h.owner = static_cast<const Entity*>(obj)->id();
        h.call = &callMember<C, M>;
        add(std::move(h));
    }

    template <class C, class M>
    void unsubscribe(C* obj, M method) {
        auto key = methodKey(method);
        removeIf([&](const Handler& h) { return h.object == obj && h.method == key; });
    }

    // Free callable; unsubscribe with the returned token. `owner` (optional) releases it when
    // that entity is destroyed.
    Token subscribe(std::function<void(Args...)> fn, Id owner = {}) {
        Handler h;
        h.token = ++nextToken_;
        h.owner = owner;
        h.fn = std::move(fn);
        Token t = h.token;
        add(std::move(h));
        return t;
    }
    void unsubscribe(Token t) {
        removeIf([&](const Handler& h) { return h.token == t; });
    }

    Event() = default;
    // Copies take the handler list; a raise under way stays with the original.
    Event(const Event& o) : list_(o.list_), nextToken_(o.nextToken_) {}
    Event& operator=(const Event& o) {
        list_ = o.list_;
        nextToken_ = o.nextToken_;
        return *this;
    }
    ~Event() {
        for (RaiseFrame* f = raising_; f; f = f->outer) f->dead = true;
    }

    void clear() { list_ = nullptr; }
    bool empty() const { return count() == 0; }
    size_t count() const { return list_ ? list_->size() : 0; }

    void raise(Args... args) {
        std::shared_ptr<const List> snapshot = list_;
        if (!snapshot) return;
        Raising r(*this);
        bool stale = false;
        for (const Handler& h : *snapshot) {
            if (h.owner && !Registry::resolve(h.owner)) {
                stale = true;
                continue;
            }
            // Only when a handler changed the list is there anything to re-check; once the
            // event itself is gone there is nothing left to read.
            if (!r.frame.dead && list_ != snapshot && !stillSubscribed(h.token)) continue;
            if (h.call) h.call(h, args...);
            else h.fn(args...);
        }
        if (stale && !r.frame.dead) removeIf([](const Handler& h) { return h.owner && !Registry::resolve(h.owner); });
    }
    void operator()(Args... args) { raise(args...); }

private:
    using Key = std::array<unsigned char, 32>;
    // A member handler is called through a thunk made for its class and method type, which
    // reads the method back from its key: one call less than through a std::function, and
    // nothing on the heap. A free callable (no thunk) is its std::function.
    struct Handler {
        Token token = 0;
        const void* object = nullptr;
        Key method{};
        Id owner{};
        void (*call)(const Handler&, Args...) = nullptr;  // member handlers
        std::function<void(Args...)> fn;
    };

    template <class C, class M>
    static void callMember(const Handler& h, Args... a) {
        M m;
        std::memcpy(static_cast<void*>(&m), h.method.data(), sizeof(M));
        (static_cast<C*>(const_cast<void*>(h.object))->*m)(a...);
    }
    using List = std::vector<Handler>;

    // One per raise on the stack, innermost first; the destructor marks them all dead.
    struct RaiseFrame {
        bool dead = false;
        RaiseFrame* outer = nullptr;
    };
    struct Raising {
        explicit Raising(Event& e) : ev(e) {
            frame.outer = e.raising_;
            e.raising_ = &frame;
        }
        ~Raising() {
            if (!frame.dead) ev.raising_ = frame.outer;
        }
        Event& ev;
        RaiseFrame frame;
    };

    template <class M>
    static Key methodKey(M m) {
        static_assert(sizeof(M) <= sizeof(Key), "member function pointer too large");
        Key k{};
        std::memcpy(k.data(), &m, sizeof(M));
        return k;
    }

    void add(Handler h) {
        auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
        next->push_back(std::move(h));
        list_ = std::move(next);
    }

    template <class P>
    void removeIf(P pred) {
        if (!list_) return;
        auto next = std::make_shared<List>();
        for (const Handler& h : *list_)
            if (!pred(h)) next->push_back(h);
        list_ = next->empty() ? nullptr : std::shared_ptr<const List>(std::move(next));
    }

    bool stillSubscribed(Token t) const {
        if (!list_) return false;
        for (const Handler& h : *list_)
            if (h.token == t) return true;
        return false;
    }

    std::shared_ptr<const List> list_;
    Token nextToken_ = 0;
    RaiseFrame* raising_ = nullptr;
};

}  // namespace engine
