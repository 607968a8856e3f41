#include "engine/core/world.h"

#include <algorithm>
#include <iterator>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/log.h"

namespace engine {

namespace {
World* g_current = nullptr;

// The tick passes each component type was found not to override (Component::noTick), for
// every world: a type's overrides never change.
std::unordered_map<std::type_index, uint8_t>& typeSkips() {
    static std::unordered_map<std::type_index, uint8_t> m;
    return m;
}

uint8_t skippedPasses(const std::type_info& t) {
    auto& m = typeSkips();
    auto it = m.find(std::type_index(t));
    return it == m.end() ? 0 : it->second;
}
}  // namespace

// The lists are marked dirty even when the type's bit is known, because this component may still
// be listed. Only a new bit sets typesLearnt_, which makes compactTicks() refresh the type's other
// components.
void World::tickSkipped(Component& c, uint8_t pass) {
    ticksDirty_ = true;
    uint8_t& known = typeSkips()[std::type_index(typeid(c))];
    if (known & pass) return;
    known |= pass;
    typesLearnt_ = true;
}

World::World() { g_current = this; }

World::~World() {
    // Tear down every object, children first, with their callbacks, before the systems go.
    while (!roots_.empty()) destroyNow(roots_.back()->gameObject());
    scheduler_.stopEverything();
    // Systems go in reverse order of creation, each out of the index before it is destroyed: a
    // system's destructor may still look up the systems made before it (the input recorder
    // unhooks itself from the input), never itself or one already gone.
    while (!systems_.empty()) {
        std::unique_ptr<System> s = std::move(systems_.back());
        systems_.pop_back();
        for (auto it = systemIndex_.begin(); it != systemIndex_.end();)
            it = it->second == s.get() ? systemIndex_.erase(it) : std::next(it);
        s.reset();
    }
    if (g_current == this) g_current = nullptr;
}

World& World::current() { return *g_current; }
World* World::currentOrNull() { return g_current; }
void World::makeCurrent() { g_current = this; }

// ---------------------------------------------------------------- objects

GameObject& World::createObject(std::string name, Transform* parent) {
    auto go = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& ref = *go;
    // destroyNow() uses this index to take the object out of owned_ without a search, so whatever
    // moves an owner must update it.
    ref.slot_ = owned_.size();
    owned_.push_back(std::move(go));
    addRoot(ref.transform());
    if (parent) ref.transform().setParent(parent, false);
    return ref;
}

// The counter only grows, so appending keeps rootOrder_ sorted for the binary search in
// removeRoot(). A transform that becomes a root again goes to the end.
void World::addRoot(Transform& t) {
    t.rootOrder_ = ++nextRootOrder_;
    roots_.push_back(&t);
    rootOrder_.push_back(t.rootOrder_);
}

// With orders 3, 5 and 9, removing 5 leaves a hole at index 1; removing 9 then pops its entry and
// the hole, which leaves just 3. A transform that is not listed changes nothing.
void World::removeRoot(Transform& t) {
    auto it = std::lower_bound(rootOrder_.begin(), rootOrder_.end(), t.rootOrder_);
    size_t i = size_t(it - rootOrder_.begin());
    if (i >= roots_.size() || roots_[i] != &t) return;
    roots_[i] = nullptr;
    ++rootHoles_;
    // No hole at the end: the last root is always a live one.
    while (!roots_.empty() && !roots_.back()) {
        roots_.pop_back();
        rootOrder_.pop_back();
        --rootHoles_;
    }
}

// Closes the holes in place, in both arrays alike, before handing out the list. The reference is
// to the live list, so code that destroys or reparents while going through it needs its own copy.
const std::vector<Transform*>& World::roots() const {
    if (rootHoles_ > 0) {
        size_t w = 0;
        for (size_t r = 0; r < roots_.size(); ++r)
            if (roots_[r]) {
                roots_[w] = roots_[r];
                rootOrder_[w] = rootOrder_[r];
                ++w;
            }
        roots_.resize(w);
        rootOrder_.resize(w);
        rootHoles_ = 0;
    }
    return roots_;
}

void World::registerComponent(Component& c) {
    ticks_.push_back(TickEntry{&c, c.id()});
    c.noTicks_ = skippedPasses(typeid(c));
    static constexpr uint8_t skips[kPasses] = {Component::kNoFixedTick, Component::kNoTick, Component::kNoLateTick};
    for (int p = 0; p < kPasses; ++p)
        if (!(c.noTicks_ & skips[p])) passes_[p].push_back(TickEntry{&c, c.id()});
    // Inside a batch just the id is kept, because the component may be gone before the batch
    // closes. Outside one, both callbacks run before this returns.
    if (batchDepth_ > 0) pendingCreate_.push_back(c.id());
    else {
        runCreate(c);
        callEnable(c);
    }
}

void World::runCreate(Component& c) {
    if (c.created_) return;
    c.created_ = true;
    c.onCreate();
}

// enableCalled_ pairs this with callDisable(): a second enable does nothing until a disable has
// come between, and a disable without an enable is ignored. The flag changes before the callback,
// so a callback that toggles the component meets the new state.
void World::callEnable(Component& c) {
    if (c.enableCalled_ || !c.created_ || c.destroyed_ || !c.enabled_ || !c.gameObject().activeInHierarchy()) return;
    if (waitingForDestroy(c)) return;
    c.enableCalled_ = true;
    // A component enabled again after its start makes no start due.
    if (!c.started_) startsDue_ = true;
    c.onEnable();
}

void World::callDisable(Component& c) {
    if (!c.enableCalled_) return;
    c.enableCalled_ = false;
    c.onDisable();
}

// With two batches nested, the callbacks run at the second close. The list is swapped out first,
// so components added by these callbacks are handled on their own. Both loops resolve the ids
// anew, because an onCreate may destroy a component further down.
void World::closeBatch() {
    if (--batchDepth_ > 0) return;
    Walk walk(*this);
    std::vector<Id> batch;
    batch.swap(pendingCreate_);
    for (Id id : batch)
        if (auto* c = static_cast<Component*>(Registry::resolve(id))) runCreate(*c);
    for (Id id : batch)
        if (auto* c = static_cast<Component*>(Registry::resolve(id))) callEnable(*c);
}

void World::componentEnabledChanged(Component& c) {
    if (c.enabled_) callEnable(c);
    else callDisable(c);
}

void World::setActive(GameObject& go, bool on) {
    if (go.activeSelf_ == on) return;
    go.activeSelf_ = on;
    updateActive(go);
}

// An object is active when its own flag and its parent's state are both on. An unchanged result
// ends the walk, as nothing changes for the children: switching on a child of an inactive parent
// sets its flag and runs no callback.
void World::updateActive(GameObject& go) {
    Transform* p = go.transform().parent();
    bool now = go.activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    if (now == go.activeInHierarchy_) return;
    go.activeInHierarchy_ = now;
    // Copy: callbacks may add components.
    std::vector<Component*> comps;
    for (auto& c : go.components_) comps.push_back(c.get());
    for (Component* c : comps) {
        if (now) callEnable(*c);
        else {
            callDisable(*c);
            // Needed for disabled components too, whose callDisable() returns at once.
            scheduler_.stopAll(c->id());
        }
    }
    std::vector<Transform*> kids = go.transform().children();
    for (Transform* k : kids) updateActive(k->gameObject());
}

void World::takeWatchedChanges(std::vector<Handle<Transform>>& out) {
    out.clear();
    out.swap(watchedChanges_);
    for (const Handle<Transform>& h : out)
        if (Transform* t = h.get()) t->reported_ = false;
}

// Keeps the root list equal to the transforms without a parent. Activity is worked out again
// because the new parent's state may differ: an active object moved under an inactive one is
// disabled here.
void World::reparented(Transform& t, Transform* oldParent) {
    if (!oldParent && t.parent()) removeRoot(t);
    if (oldParent && !t.parent()) addRoot(t);
    updateActive(t.gameObject());
}

void World::destroy(GameObject& go, float delay) {
    if (delay > 0) {
        // Nothing is marked pending, so the object goes on ticking until its time comes. Keeping
        // the id makes an earlier destroy by other code harmless.
        delayedDestroy_.emplace_back(clock_.time + delay, go.id());
        return;
    }
    markDestroyPending(go);
    pendingDestroy_.push_back(go.id());
}

// Marks the subtree as it stands now, for waitingForDestroy() to check. The children are not
// queued, since destroyNow() takes them with their object.
void World::markDestroyPending(GameObject& go) {
    go.destroyPending_ = true;
    for (Transform* k : go.transform().children()) markDestroyPending(k->gameObject());
}

void World::destroy(Component& c) {
    if (&c == &c.gameObject().transform()) {
        Log::warning("a transform cannot be destroyed on its own; destroy its object");
        return;
    }
    c.destroyPending_ = true;
    pendingDestroy_.push_back(c.id());
}

void World::destroyImmediate(GameObject& go) { destroyNow(go); }
void World::destroyImmediate(Component& c) {
    if (&c == &c.gameObject().transform()) return;
    destroyComponentNow(c);
}

// The component is disabled and its routines are stopped before onDestroy runs. destroyed_ is set
// first, so a destroy of the same component from within onDestroy does nothing.
void World::destroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    Walk walk(*this);
    callDisable(c);
    scheduler_.stopAll(c.id());
    c.destroyed_ = true;
    if (c.created_) c.onDestroy();  // a component dropped before its batch closed gets no callbacks
    GameObject& go = c.gameObject();
    auto& v = go.components_;
    // Looked up after the callbacks, which may have changed the component list.
    auto it = std::find_if(v.begin(), v.end(), [&](auto& p) { return p.get() == &c; });
    if (it != v.end()) {
        std::unique_ptr<Component> keep = std::move(*it);
        v.erase(it);
        ticksDirty_ = true;
        ++deadTicks_;
    }
}

void World::destroyNow(GameObject& go) {
    if (go.destroying_) return;
    go.destroying_ = true;
    Walk walk(*this);
    // Children first, last child first.
    while (!go.transform().children().empty()) destroyNow(go.transform().children().back()->gameObject());
    for (size_t i = go.components_.size(); i-- > 0;) {
        Component& c = *go.components_[i];
        if (c.destroyed_) continue;
        callDisable(c);
        scheduler_.stopAll(c.id());
    }
    for (size_t i = go.components_.size(); i-- > 0;) {
        Component& c = *go.components_[i];
        if (c.destroyed_) continue;
        c.destroyed_ = true;
        if (c.created_) c.onDestroy();  // never created (dropped inside its batch): no callbacks
    }
    // Late children (made by destroy callbacks) go too.
    while (!go.transform().children().empty()) destroyNow(go.transform().children().back()->gameObject());
    Transform& t = go.transform();
    if (t.parent_) {
        // Children go last first: look from the end.
        auto& sib = t.parent_->children_;
        if (auto it = std::find(sib.rbegin(), sib.rend(), &t); it != sib.rend()) sib.erase(std::next(it).base());
        t.addWatchedUp(t.parent_, -int64_t(t.watchedBelow_));
        t.parent_ = nullptr;
    } else {
        removeRoot(t);
    }
    size_t slot = go.slot_;
    std::unique_ptr<GameObject> keep = std::move(owned_[slot]);
    if (slot != owned_.size() - 1) {
        owned_[slot] = std::move(owned_.back());
        owned_[slot]->slot_ = slot;
    }
    owned_.pop_back();
    ticksDirty_ = true;
    deadTicks_ += keep->components_.size() - 1;  // all but the transform are listed
    // `keep` frees the object and its components here; their ids go stale.
}

void World::flushDestroy() {
    if (!delayedDestroy_.empty()) {
        for (auto it = delayedDestroy_.begin(); it != delayedDestroy_.end();) {
            // The allowance absorbs rounding: an object due at 2.0 goes at 1.9999995.
            if (clock_.time + 1e-6 >= it->first) {
                pendingDestroy_.push_back(it->second);
                it = delayedDestroy_.erase(it);
            } else ++it;
        }
    }
    // Destroy callbacks may destroy more: loop until quiet.
    while (!pendingDestroy_.empty()) {
        // Swapped out because callbacks may append to pendingDestroy_ during the loop; their
        // requests form the next batch.
        std::vector<Id> batch;
        batch.swap(pendingDestroy_);
        for (Id id : batch) {
            Entity* e = Registry::resolve(id);
            if (!e) continue;  // already gone (idempotent destroy, or with its parent)
            if (auto* go = dynamic_cast<GameObject*>(e)) destroyNow(*go);
            else if (auto* c = dynamic_cast<Component*>(e)) destroyComponentNow(*c);
        }
    }
}

// Must not run during a pass, as it shifts entries that the passes step through by index. Both
// callers run it straight after flushDestroy().
void World::compactTicks() {
    if (!ticksDirty_) return;
    ticksDirty_ = false;
    // A type found to skip a pass leaves that pass's list, with every component of it (also
    // those that were never ticked, being disabled).
    if (typesLearnt_) {
        typesLearnt_ = false;
        // Components registered before the type's bit was learnt still have the old noTicks_; the
        // filter below needs the new one.
        for (const TickEntry& e : ticks_)
            if (alive(e)) e.c->noTicks_ |= skippedPasses(typeid(*e.c));
    }
    static constexpr uint8_t skips[kPasses] = {Component::kNoFixedTick, Component::kNoTick, Component::kNoLateTick};
    for (int p = 0; p < kPasses; ++p) {
        auto& list = passes_[p];
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [&](const TickEntry& e) { return !alive(e) || (e.c->noTicks_ & skips[p]); }),
                   list.end());
    }
    // The full list is walked only by the first-frame pass, which passes over dead entries:
    // it is compacted once they are a fair share of it.
    if (deadTicks_ * 8 > ticks_.size()) {
        // With 80 entries, 10 dead ones stay and 11 start the sweep.
        ticks_.erase(std::remove_if(ticks_.begin(), ticks_.end(), [&](const TickEntry& e) { return !alive(e); }), ticks_.end());
        deadTicks_ = 0;
    }
}

// ---------------------------------------------------------------- queries

void World::visit(const std::function<bool(GameObject&)>& fn) const {
    // Depth-first with an explicit stack (children pushed last-first, so they come out in
    // order); each object's children are taken once it has been visited.
    const std::vector<Transform*>& list = roots();
    // For roots A, B and children C, D of A, the stack goes B A, then B D C, so the visits run A,
    // C, D, B. The stack holds plain pointers and children are read after the call, so fn must
    // leave the objects alive.
    std::vector<Transform*> stack(list.rbegin(), list.rend());
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        if (!fn(t->gameObject())) return;
        const std::vector<Transform*>& kids = t->children();
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
}

GameObject* World::find(std::string_view name, bool includeInactive) const {
    GameObject* out = nullptr;
    visit([&](GameObject& g) {
        if (g.name() == name && (includeInactive || g.activeInHierarchy())) out = &g;
        return out == nullptr;
    });
    return out;
}

GameObject* World::findWithTag(std::string_view tag) const {
    GameObject* out = nullptr;
    visit([&](GameObject& g) {
        if (g.tag() == tag && g.activeInHierarchy()) out = &g;
        return out == nullptr;
    });
    return out;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    visit([&](GameObject& g) {
        if (g.tag() == tag && g.activeInHierarchy()) out.push_back(&g);
        return true;
    });
    return out;
}

GameObject* World::findPath(std::string_view path) const {
    if (path.empty()) return nullptr;
    std::string_view rest;
    GameObject* start = nullptr;
    auto split = [](std::string_view p, std::string_view& tail) {
        // "A/B/C" gives "A" and the tail "B/C". Without a slash, substr() takes npos as "to the
        // end", so the whole text is the first part.
        size_t s = p.find('/');
        tail = s == std::string_view::npos ? std::string_view{} : p.substr(s + 1);
        return p.substr(0, s);
    };
    if (path.substr(0, 2) == "*/") {
        std::string_view first = split(path.substr(2), rest);
        // Only the first match is tried: if that A has no B below it, a later A that has one is
        // not found. Roots of equal name are treated the same way below.
        start = find(first, true);
    } else {
        std::string_view first = split(path, rest);
        for (Transform* r : roots())
            if (r->gameObject().name() == first) {
                start = &r->gameObject();
                break;
            }
    }
    if (!start) return nullptr;
    Transform* t = start->transform().find(rest);
    return t ? &t->gameObject() : nullptr;
}

std::string World::pathOf(const GameObject& go) {
    std::string out = go.name();
    for (Transform* p = go.transform().parent(); p; p = p->parent()) out = p->gameObject().name() + "/" + out;
    return out;
}

// Marks the root the object has now, since loadSceneNow() checks the flag on roots alone. Moving
// the object under another root later does not take the flag along.
void World::keepAcrossScenes(GameObject& go) { go.transform().root()->gameObject().survivor_ = true; }

// ---------------------------------------------------------------- scenes

void World::setSceneLoader(std::function<bool(World&, const std::string& name)> build) {
    // Wraps a one-step loader in the two-step form. The returned function is not empty, so the old
    // scene is torn down before the builder can report failure. It holds copies because it runs
    // after this call has returned.
    loader_ = [build = std::move(build)](World&, const std::string& name) -> SceneBuild {
        return [build, name](World& w) { return build(w, name); };
    };
}

bool World::loadSceneNow(const std::string& name) {
    if (walking_ > 0) {
        // Asking again for the pending scene is silent; another name warns and takes its place.
        if (pendingScene_ != name)
            Log::warning("scene '" + name + "' was asked for during a frame's lifecycle walk; it loads at the end of the frame");
        pendingScene_ = name;
        return true;
    }
    Walk walk(*this);
    // Cleared before loading, so step() does not retry a failed load each frame, and a request
    // made while the new scene is built stays for the next one.
    pendingScene_.clear();
    if (!loader_) {
        Log::error("no scene loader is set; cannot load '" + name + "'");
        return false;
    }
    SceneBuild build = loader_(*this, name);
    if (!build) return false;  // nothing was touched
    // By id: a destroy callback may take later roots with it.
    std::vector<Id> roots;
    for (Transform* r : this->roots())
        if (!r->gameObject().survivor_) roots.push_back(r->gameObject().id());
    for (Id id : roots)
        if (auto* go = static_cast<GameObject*>(Registry::resolve(id))) destroyNow(*go);
    flushDestroy();
    compactTicks();
    // As System::sceneUnloading promises: the old objects are gone, the new scene comes next.
    eachSystem([&](System& s) { s.sceneUnloading(*this, name); });
    // Set before the build, so callbacks of the new objects see the new name and the reset level
    // time.
    activeScene_ = name;
    clock_.resetLevelTime();
    return build(*this);
}

// ---------------------------------------------------------------- systems

void World::addSystem(std::type_index type, std::unique_ptr<System> s) {
    // The index serves lookup, while systems_ owns the system and sets the calling order. A second
    // system of one type takes over the index entry, but both stay in the list.
    systemIndex_[type] = s.get();
    systems_.push_back(std::move(s));
}

// ---------------------------------------------------------------- frame

template <class F>
void World::eachSystem(F fn) {
    // Index loop: a hook may make a new system (world.system<T>()), which joins at the end.
    for (size_t i = 0; i < systems_.size(); ++i) fn(*systems_[i]);
}

void World::startPass() {
    // Only being enabled makes a component due (see callEnable).
    if (!startsDue_) return;
    // Cleared before the loop, so an enable during the pass sets it again and the next frame looks
    // once more.
    startsDue_ = false;
    // Index loop: components made during the pass are started in it too.
    for (size_t i = 0; i < ticks_.size(); ++i) {
        // Copied, because onStart may add components and move the storage of ticks_.
        TickEntry e = ticks_[i];
        if (!alive(e)) continue;
        Component& c = *e.c;
        if (c.started_ || !c.created_ || !c.isActiveAndEnabled() || waitingForDestroy(c)) continue;
        c.started_ = true;
        c.onStart();
    }
}

template <class F>
void World::tickPass(int pass, F fn) {
    // Index loop over the count at the start: components made during the pass wait a frame.
    const std::vector<TickEntry>& list = passes_[pass];
    // Compaction waits until the passes are over, so the first n entries keep their places even if
    // callbacks add or destroy components.
    size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        TickEntry e = list[i];
        if (!alive(e)) continue;
        Component& c = *e.c;
        // Component::isActiveAndEnabled, inline: the pass asks it of every entry.
        if (!c.started_ || !c.enabled_ || c.destroyed_ || !c.owner_->activeInHierarchy_ || waitingForDestroy(c)) continue;
        fn(c);
    }
}

void World::step(float realDt) {
    g_current = this;
    frame(realDt);
    if (!pendingScene_.empty()) {
        // The copy is needed: loadSceneNow() takes its name by reference and clears pendingScene_,
        // which would empty its own argument.
        std::string next = pendingScene_;
        loadSceneNow(next);
    }
}

void World::frame(float realDt) {
    Walk walk(*this);
    clock_.advance(realDt);
    eachSystem([&](System& s) { s.beginFrame(*this); });
    startPass();

    fixedAccumulator_ += clock_.deltaTime;
    // Steps enough for the longest frame, and never more than kMaxFixedSteps: a fixed step of
    // next to nothing (a slow-motion scale of 1e-30, or 0) must not run a frame forever.
    constexpr int kMaxFixedSteps = 1000;
    const double steps = double(clock_.maximumDeltaTime) / double(clock_.fixedDeltaTime);
    int maxSteps = steps < kMaxFixedSteps ? math::saturatingInt(steps) + 1 : kMaxFixedSteps;
    while (fixedAccumulator_ + 1e-7 >= clock_.fixedDeltaTime && maxSteps-- > 0) {
        fixedAccumulator_ -= clock_.fixedDeltaTime;
        tickPass(kFixedPass, [](Component& c) { c.onFixedTick(); });
        eachSystem([&](System& s) { s.fixedStep(*this, clock_.fixedDeltaTime); });
    }
    if (fixedAccumulator_ > clock_.fixedDeltaTime) fixedAccumulator_ = 0;

    tickPass(kTickPass, [](Component& c) { c.onTick(); });
    scheduler_.resumeFrameWaits();
    eachSystem([&](System& s) { s.afterTick(*this); });
    tickPass(kLatePass, [](Component& c) { c.onLateTick(); });
    eachSystem([&](System& s) { s.afterLateTick(*this); });
    eachSystem([&](System& s) { s.render(*this); });
    scheduler_.resumeEndOfFrame();
    eachSystem([&](System& s) { s.endFrame(*this); });
    flushDestroy();
    compactTicks();
}

}  // namespace engine
