#pragma once
// The world: every live scene object, the clock, the routines, the engine systems and the
// scene that is loaded. One world runs at a time (World::current()).
//
// Frame order of World::step(realDt) — the game relies on it:
//   1. the clock advances (frame time capped, scaled by the time scale)
//   2. systems: beginFrame      (input drops last frame's state and takes queued events; UI
//                               sends pointer events)
//   3. first-frame pass         onStart of every enabled, active component not yet started,
//                               including components made during this pass
//   4. fixed steps, 0..n        onFixedTick of every started component, then systems'
//                               fixedStep (physics steps and delivers trigger enter/leave)
//   5. tick pass                onTick of every started component (components made during the
//                               pass wait for the next frame)
//   6. routines                 resume those whose frame, scaled, real or routine wait is over
//   7. systems: afterTick       (navigation agents move, animation samples)
//   8. late tick pass           onLateTick
//   9. systems: afterLateTick   (audio follows the listener, UI lays out)
//  10. systems: render          (draws, if a renderer is attached)
//  11. routines                 resume those waiting for the end of the frame
//  12. systems: endFrame
//  13. destruction              objects and components destroyed this frame, children first
//  14. scene change             a requested scene replaces everything but the survivors
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/game_object.h"
#include "engine/core/handle.h"
#include "engine/core/scheduler.h"

namespace engine {

class World;

// Engine subsystems hook into the frame here. Called in the order they were added; when the
// world goes, destroyed in the reverse order (after every object), each unregistered first.
class System {
public:
    virtual ~System() = default;
    virtual void beginFrame(World&) {}
    virtual void fixedStep(World&, float dt) {}
    virtual void afterTick(World&) {}
    virtual void afterLateTick(World&) {}
    virtual void render(World&) {}
    virtual void endFrame(World&) {}
    // The scene's objects have been destroyed and a new scene is about to load.
    virtual void sceneUnloading(World&, const std::string& nextScene) {}
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that is running (the last one made or stepped). Game code that needs "the
    // scene" reaches it through here or through its component's world().
    static World& current();
    static World* currentOrNull();
    void makeCurrent();

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }

    // --- objects ---
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    // Deferred to the end of the frame (or `delay` scaled seconds later). Idempotent. Until then
    // an object destroyed without delay, and everything below it, gets no onEnable, no first
    // frame and no ticks (see component.h).
    void destroy(GameObject& go, float delay = 0);
    void destroy(Component& c);
    // At once: disable, destroy callbacks, children first. Use only where a deferred destroy
    // would be wrong.
    void destroyImmediate(GameObject& go);
    void destroyImmediate(Component& c);

    // Queries. Scene order: roots in order, each depth-first.
    GameObject* find(std::string_view name, bool includeInactive = false) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
    // "A/B/C" from a root; "*/A/B" finds the first object named A anywhere, then descends.
    // Inactive objects are found too.
    GameObject* findPath(std::string_view path) const;
    static std::string pathOf(const GameObject& go);
    template <class T> T* findComponent(bool includeInactive = false) const {
        T* out = nullptr;
        visit([&](GameObject& g) {
            if (!includeInactive && !g.activeInHierarchy()) return true;
            out = g.component<T>();
            return out == nullptr;
        });
        return out;
    }
    template <class T> std::vector<T*> findComponents(bool includeInactive = false) const {
        std::vector<T*> out;
        visit([&](GameObject& g) {
            if (includeInactive || g.activeInHierarchy())
                for (T* t : g.components<T>()) out.push_back(t);
            return true;
        });
        return out;
    }
    // Depth-first over every object in scene order; stop by returning false.
    void visit(const std::function<bool(GameObject&)>& fn) const;
    const std::vector<Transform*>& roots() const;
    size_t objectCount() const { return owned_.size(); }

    // The object's root survives scene changes.
    void keepAcrossScenes(GameObject& go);

    // --- creation batches ---
    // While a batch is open, added components are collected; closing the outermost batch runs
    // every onCreate, then every onEnable (active objects only). Loaders and instantiation use
    // it so that a whole template exists before any of its callbacks run.
    class Batch {
    public:
        explicit Batch(World& w) : w_(w) { ++w_.batchDepth_; }
        ~Batch() { w_.closeBatch(); }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        World& w_;
    };

    // --- scenes ---
    // Scene loading goes in two steps, so that a scene that cannot be loaded leaves the world
    // as it was: the loader reads and checks the named scene without touching the world and
    // returns how to build it (empty, with the reasons logged, when it cannot be loaded); the
    // world then replaces its scene and runs the build.
    using SceneBuild = std::function<bool(World&)>;
    using SceneLoader = std::function<SceneBuild(World&, const std::string& name)>;
    void setSceneLoader(SceneLoader fn) { loader_ = std::move(fn); }
    // A loader with nothing to check beforehand: it builds the named scene in place.
    void setSceneLoader(std::function<bool(World&, const std::string& name)> build);
    // Requests a scene change at the end of this frame (step 14).
    void loadScene(std::string name) { pendingScene_ = std::move(name); }
    // Replaces the scene now. False when the scene could not be loaded (logged by the loader):
    // the current scene then stays exactly as it was, unless the fault shows only while the
    // new scene is built (a scene setting such as a navigation bake that fails).
    // Asked for during a lifecycle walk (a tick or first-frame pass, a routine, a trigger or
    // creation callback, a destroy, another scene's build), the load would pull the objects out
    // from under the walk: it waits for the end of the frame like loadScene, says so once in
    // the log, and answers true.
    bool loadSceneNow(const std::string& name);
    const std::string& activeScene() const { return activeScene_; }
    bool sceneChangePending() const { return !pendingScene_.empty(); }

    // --- systems ---
    template <class T> T* findSystem() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }
    // The system of this type, made on first use.
    template <class T> T& system() {
        if (T* s = findSystem<T>()) return *s;
        auto p = std::make_unique<T>(*this);
        T& ref = *p;
        addSystem(std::type_index(typeid(T)), std::move(p));
        return ref;
    }
    void addSystem(std::type_index type, std::unique_ptr<System> s);

    // --- frame ---
    void step(float realDt);
    void requestQuit(int code = 0) { quitCode_ = code; quit_ = true; }
    bool quitRequested() const { return quit_; }
    // Inside a lifecycle walk: a frame being stepped, or a scene being built. Whatever asks the
    // world for something now is the game's own code, not a driver's.
    bool walking() const { return walking_ > 0; }
    int quitCode() const { return quitCode_; }

    // Internal, for Component and GameObject.
    void componentEnabledChanged(Component& c);
    // A component's type turned out to have no tick of a pass (Component::noTick).
    void tickSkipped(Component& c, uint8_t pass);
    void registerComponent(Component& c);
    void setActive(GameObject& go, bool on);
    void reparented(Transform& t, Transform* oldParent);
    // Watched transforms that changed (Transform::watch), each once, since the last take; a
    // destroyed one reads as empty. Only one watcher per world takes them (the physics).
    void noteWatchedChange(Transform& t) { watchedChanges_.emplace_back(t); }
    void takeWatchedChanges(std::vector<Handle<Transform>>& out);

private:
    // Marks a lifecycle walk (see loadSceneNow); walks nest.
    struct Walk {
        explicit Walk(World& w) : w_(w) { ++w_.walking_; }
        ~Walk() { --w_.walking_; }
        Walk(const Walk&) = delete;
        Walk& operator=(const Walk&) = delete;
        World& w_;
    };
    struct TickEntry {
        Component* c;
        Id id;
    };
    bool alive(const TickEntry& e) const { return Registry::resolve(e.id) == e.c; }
    void closeBatch();
    void runCreate(Component& c);
    void callEnable(Component& c);
    void callDisable(Component& c);
    void updateActive(GameObject& go);
    static void markDestroyPending(GameObject& go);
    static bool waitingForDestroy(const Component& c) { return c.destroyPending_ || c.gameObject().destroyPending_; }
    void destroyNow(GameObject& go);
    void addRoot(Transform& t);
    void removeRoot(Transform& t);
    void destroyComponentNow(Component& c);
    void flushDestroy();
    void compactTicks();
    void frame(float realDt);  // steps 1 to 13 of step()
    void startPass();
    template <class F> void tickPass(int pass, F fn);
    template <class F> void eachSystem(F fn);

    Clock clock_;
    Scheduler scheduler_{clock_};
    std::vector<std::unique_ptr<GameObject>> owned_;
    // Roots in the order they became roots. A removed root leaves a hole (null) until the list
    // is next read, so tearing down many roots never shifts the list once per root.
    mutable std::vector<Transform*> roots_;
    mutable std::vector<uint64_t> rootOrder_;  // each entry's place, ascending (holes keep theirs)
    mutable size_t rootHoles_ = 0;
    uint64_t nextRootOrder_ = 0;
    std::vector<TickEntry> ticks_;  // every component, creation order (the first-frame pass)
    // Per tick pass (fixed, frame, late): the components in creation order, less those whose
    // type was found not to override that tick.
    enum { kFixedPass, kTickPass, kLatePass, kPasses };
    std::vector<TickEntry> passes_[kPasses];
    bool ticksDirty_ = false;   // dead entries, or entries found to skip a pass
    bool typesLearnt_ = false;  // a type was found to skip a pass since the last compaction
    size_t deadTicks_ = 0;      // entries of destroyed components in ticks_ (an estimate)
    // Something may be due its first-frame callback (made, created, enabled or activated since
    // the last start pass): the pass runs only then.
    bool startsDue_ = false;
    std::vector<Id> pendingCreate_;
    int batchDepth_ = 0;
    std::vector<Id> pendingDestroy_;
    std::vector<Handle<Transform>> watchedChanges_;
    std::vector<std::pair<double, Id>> delayedDestroy_;
    std::vector<std::unique_ptr<System>> systems_;
    std::unordered_map<std::type_index, System*> systemIndex_;
    SceneLoader loader_;
    std::string activeScene_;
    std::string pendingScene_;
    int walking_ = 0;
    double fixedAccumulator_ = 0;
    bool quit_ = false;
    int quitCode_ = 0;
};

// Short forms for game code: the running world.
inline World& world() { return World::current(); }
inline Clock& gameClock() { return World::current().clock(); }

}  // namespace engine
