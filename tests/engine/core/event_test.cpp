/*
 * Checks what Event promises while handlers come, go and die: order of calls, removal by object
 * and method or by token, and changes made during a raise. Listener components append to one
 * shared list of strings, so each test compares the exact sequence of calls. The later tests
 * destroy handlers or the event's own owner, where a raise must neither call dead objects nor lose
 * the remaining handlers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/world.h"

using namespace engine;

namespace {

// Both pointers are borrowed from the fixture and must be set before a handler runs, which make()
// does.
struct Listener : Component {
    std::vector<std::string>* out = nullptr;
    std::string name;
    Event<int>* ev = nullptr;
    void OnValue(int v) {
        out->push_back(name + std::to_string(v));
    }
    // Unsubscribes while the raise that called it is still going through the handlers.
    void OnValueOnce(int v) {
        out->push_back(name + "once" + std::to_string(v));
        ev->unsubscribe(this, &Listener::OnValueOnce);
    }
};

class Events : public ::testing::Test {
protected:
    World w;
    std::vector<std::string> out;
    Event<int> ev;
    Listener& make(const std::string& n) {
        auto& l = w.createObject(n).addComponent<Listener>();
        l.out = &out;
        l.name = n;
        l.ev = &ev;
        return l;
    }
};

TEST_F(Events, HandlersRunInSubscriptionOrder) {
    auto& a = make("a");
    auto& b = make("b");
    // b is subscribed first though a was created first, so the result tells subscription order
    // from creation order.
    ev.subscribe(&b, &Listener::OnValue);
    ev.subscribe(&a, &Listener::OnValue);
    ev.raise(1);
    EXPECT_EQ(out, (std::vector<std::string>{"b1", "a1"}));
}

TEST_F(Events, HandlerThatUnsubscribesItselfRunsOnce) {
    auto& a = make("a");
    auto& b = make("b");
    ev.subscribe(&a, &Listener::OnValueOnce);
    ev.subscribe(&b, &Listener::OnValue);
    // Removing a during the raise must not make the loop skip b, its neighbour; b1 in the result
    // shows that.
    ev.raise(1);
    ev.raise(2);
    EXPECT_EQ(out, (std::vector<std::string>{"aonce1", "b1", "b2"}));
}

TEST_F(Events, UnsubscribeByIdentityRemovesOnlyThatHandler) {
    auto& a = make("a");
    auto& b = make("b");
    ev.subscribe(&a, &Listener::OnValue);
    ev.subscribe(&b, &Listener::OnValue);
    // a now has two handlers. Identity is the object and the method together, so removing OnValue
    // leaves OnValueOnce in place.
    ev.subscribe(&a, &Listener::OnValueOnce);
    ev.unsubscribe(&a, &Listener::OnValue);
    ev.raise(3);
    EXPECT_EQ(out, (std::vector<std::string>{"b3", "aonce3"}));
}

TEST_F(Events, HandlerRemovedDuringRaiseIsSkippedAddedOneWaits) {
    auto& b = make("b");
    Event<int>::Token late = 0;
    // This handler is subscribed ahead of b, so it removes b before b's turn comes. The one it
    // adds has to wait for a later raise, and so "late" is missing from the result.
    ev.subscribe([&](int) {
        out.push_back("first");
        ev.unsubscribe(&b, &Listener::OnValue);
        late = ev.subscribe([&](int) { out.push_back("late"); });
    });
    ev.subscribe(&b, &Listener::OnValue);
    ev.raise(1);
    EXPECT_EQ(out, (std::vector<std::string>{"first"}));
    ev.unsubscribe(late);
}

TEST_F(Events, DestroyedComponentIsNeverCalled) {
    auto& a = make("a");
    ev.subscribe(&a, &Listener::OnValue);
    // Nothing unsubscribes a. The raise has to notice that its target is gone, skip it and drop
    // the entry, which is why empty() is checked after it.
    w.destroyImmediate(a.gameObject());
    ev.raise(1);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(ev.empty()) << "the stale handler is released";
}

// The event lives on a component; a handler destroys that component's object at once.
struct Sender : Component {
    Event<int> Hit;
};

TEST_F(Events, AHandlerMayDestroyTheEventsOwnerMidRaise) {
    auto& sender = w.createObject("sender").addComponent<Sender>();
    auto& b = make("b");
    Handle<GameObject> senderObj(&sender.gameObject());
    // Destroying the sender frees the event that is being raised. b sits on another object and is
    // still alive, so it must get its call all the same.
    sender.Hit.subscribe([&](int v) {
        out.push_back("first" + std::to_string(v));
        w.destroyImmediate(*senderObj);
    });
    sender.Hit.subscribe(&b, &Listener::OnValue);
    sender.Hit.raise(1);
    EXPECT_FALSE(senderObj);
    EXPECT_EQ(out, (std::vector<std::string>{"first1", "b1"})) << "the rest of the raise still runs";

    // The same from inside a nested raise of the same event.
    auto& again = w.createObject("again").addComponent<Sender>();
    Handle<GameObject> againObj(&again.gameObject());
    out.clear();
    int depth = 0;
    again.Hit.subscribe([&](int v) {
        out.push_back("h" + std::to_string(v));
        // The outer call sees depth 0 and raises 2; the inner call sees 1 and destroys the owner.
        // The inner raise then finishes with b2 before the outer one goes on to b1.
        if (depth++ == 0) again.Hit.raise(v + 1);
        else w.destroyImmediate(*againObj);
    });
    again.Hit.subscribe(&b, &Listener::OnValue);
    again.Hit.raise(1);
    EXPECT_FALSE(againObj);
    EXPECT_EQ(out, (std::vector<std::string>{"h1", "h2", "b2", "b1"}));
}

// A static event outlives each test, so handlers must be taken off by hand; the one below captures
// a local by reference.
struct Notices {
    static inline Event<> Triggered;
};

TEST_F(Events, StaticEventsWithNoHandlersDoNothing) {
    Notices::Triggered.raise();
    int n = 0;
    auto t = Notices::Triggered.subscribe([&] { ++n; });
    Notices::Triggered.raise();
    Notices::Triggered.unsubscribe(t);
    Notices::Triggered.raise();
    EXPECT_EQ(n, 1);
}

}  // namespace
