#include "engine/data/loader.h"

#include <deque>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "engine/core/file_read.h"
#include "engine/core/log.h"
#include "engine/data/load_context.h"

namespace engine {

using detail::ErrorContext;
using detail::Frame;
using detail::FrameContext;
using detail::located;
using detail::pointerToken;

std::string LoadResult::message() const {
    std::string out;
    for (const auto& e : errors) {
        if (!out.empty()) out += '\n';
        out += e;
    }
    return out;
}

namespace {

// ------------------------------------------------------------------ plans
// A file is checked once and turned into a plan: object trees with their component types and
// field lists looked up, nested templates loaded. Instantiation walks the plan; the field
// values stay JSON and are read through the codecs into each new component.

struct FieldPlan {
    std::string name;  // looked up again when read: a type registered anew replaces its field list
    const Json* value;
    std::string pointer;
};

struct ComponentPlan {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    std::vector<FieldPlan> fields;
};

struct ObjectPlan {
    std::string pointer;
    std::shared_ptr<Template> instanceOf;  // set for {"template": ...}
    std::optional<std::string> name, tag;
    std::optional<int> layer;
    std::optional<bool> active;
    std::optional<Vec3> position, scale;
    std::optional<Quat> rotation;
    std::vector<ComponentPlan> components;
    std::vector<ObjectPlan> children;
};


// The text of a scene file; false with an error naming it.
bool readSceneText(const std::string& file, std::string& text, std::vector<std::string>& errors) {
    std::string why;
    FileRead got = readRegularFile(file, FileKind::Scene, text, why);
    if (got == FileRead::Ok) return true;
    errors.push_back(file + ": " + (got == FileRead::Missing ? std::string("cannot read the file") : why));
    return false;
}

bool parseJson(std::string_view text, const std::string& file, Json& out, std::vector<std::string>& errors) {
    json::ParseFault fault;
    if (json::parse(text, out, fault)) return true;
    errors.push_back(fault.describe(file));
    return false;
}

std::map<std::string, SceneSettingsReader>& settingsReaders() {
    static std::map<std::string, SceneSettingsReader> r;
    return r;
}

// ------------------------------------------------------------------ checking a file

class Compiler {
public:
    Compiler(const std::string& file, std::vector<std::string>& errors) : file_(file), errors_(errors), ctx_(errors) {}

    void object(const Json& j, const std::string& ptr, ObjectPlan& out, int depth = 0) {
        out.pointer = ptr;
        if (!j.is_object()) {
            error(ptr, "expected an object");
            return;
        }
        if (depth > kMaxObjectDepth) {
            error(ptr, "objects nested too deeply");
            return;
        }
        const Json* tmpl = json::member(j, "template");
        for (auto it = j.begin(); it != j.end(); ++it) {
            std::string kp = ptr + "/" + pointerToken(it.key());
            try {
                member(it.key(), *it, kp, out, tmpl != nullptr, depth);
            } catch (const std::exception& e) {
                error(kp, json::faultText(e));
            }
        }
        if (tmpl) {
            std::string tp = ptr + "/template";
            if (!tmpl->is_string()) {
                error(tp, "expected a template path (string)");
                return;
            }
            std::string err;
            out.instanceOf = Resources::load<Template>(tmpl->get<std::string>(), &err);
            if (!out.instanceOf) error(tp, err.empty() ? "missing template '" + tmpl->get<std::string>() + "'" : err);
        }
    }

    // One key of an object description.
    void member(const std::string& k, const Json& v, const std::string& kp, ObjectPlan& out, bool instance, int depth) {
        if (k == "name" || k == "tag") {
            if (!v.is_string()) error(kp, "expected a string");
            else (k == "name" ? out.name : out.tag) = v.get<std::string>();
        } else if (k == "layer") {
            int64_t layer = -1;
            if (!json::intIn(v, 0, 31, layer)) error(kp, "layer must be an integer from 0 to 31");
            else out.layer = int(layer);
        } else if (k == "active") {
            if (!v.is_boolean()) error(kp, "expected true or false");
            else out.active = v.get<bool>();
        } else if (k == "position" || k == "scale") {
            Vec3 p;
            ctx_.at(file_, kp);
            if (Codec<Vec3>::read(v, p, ctx_)) (k == "position" ? out.position : out.scale) = p;
        } else if (k == "rotation") {
            Quat q;
            ctx_.at(file_, kp);
            if (Codec<Quat>::read(v, q, ctx_)) out.rotation = q;
        } else if (k == "template") {
            // read by object()
        } else if ((k == "components" || k == "children") && instance) {
            error(kp, "a template instance takes no '" + k + "' (they come from the template)");
        } else if (k == "components") {
            if (!v.is_array()) {
                error(kp, "expected an array of components");
                return;
            }
            for (size_t i = 0; i < v.size(); ++i) {
                ComponentPlan c;
                if (component(v[i], kp + "/" + std::to_string(i), c)) out.components.push_back(std::move(c));
            }
        } else if (k == "children") {
            if (!v.is_array()) {
                error(kp, "expected an array of objects");
                return;
            }
            out.children.resize(v.size());
            for (size_t i = 0; i < v.size(); ++i) object(v[i], kp + "/" + std::to_string(i), out.children[i], depth + 1);
        } else {
            error(kp, "unknown key '" + k + "'");
        }
    }

    bool component(const Json& j, const std::string& ptr, ComponentPlan& out) {
        if (!j.is_object()) {
            error(ptr, "expected a component object with a \"type\"");
            return false;
        }
        const Json* type = json::member(j, "type");
        if (!type) {
            error(ptr, "missing \"type\"");
            return false;
        }
        if (!type->is_string()) {
            error(ptr + "/type", "expected a component type name (string)");
            return false;
        }
        std::string name = type->get<std::string>();
        const TypeInfo* ti = TypeRegistry::instance().find(name);
        if (name == "Transform" || (ti && ti->type == std::type_index(typeid(Transform)))) {
            error(ptr + "/type", "Transform is no component entry: use the object's position, rotation and scale");
            return false;
        }
        if (!ti) {
            error(ptr + "/type", "unknown component type '" + name + "'");
            return false;
        }
        if (!ti->make) {
            error(ptr + "/type", "component type '" + name + "' cannot be made from data");
            return false;
        }
        out.type = ti;
        bool ok = true;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& k = it.key();
            if (k == "type") continue;
            std::string kp = ptr + "/" + pointerToken(k);
            if (k == "enabled") {
                if (!it->is_boolean()) {
                    error(kp, "expected true or false");
                    ok = false;
                } else {
                    out.enabled = it->get<bool>();
                }
                continue;
            }
            const FieldInfo* f = TypeRegistry::instance().field(*ti, k);
            if (!f) {
                error(kp, "unknown field '" + k + "' of " + name);
                ok = false;
            } else if (f->group) {
                error(kp, "'" + k + "' of " + name + " groups values that a data file writes one by one");
                ok = false;
            } else if (f->readOnly) {
                error(kp, "field '" + k + "' of " + name + " is read-only");
                ok = false;
            } else if (f->state) {
                error(kp, "'" + k + "' of " + name + " is run-time state, not a value set in data");
                ok = false;
            } else {
                out.fields.push_back(FieldPlan{k, &*it, kp});
            }
        }
        return ok;
    }

    void error(const std::string& ptr, const std::string& msg) { errors_.push_back(located(file_, ptr, msg)); }

private:
    const std::string& file_;
    std::vector<std::string>& errors_;
    ErrorContext ctx_;
};

}  // namespace

struct Template::Impl {
    std::string file;
    Json doc;  // the plan points into it
    ObjectPlan root;
    std::string rootName;
};

namespace {

// ------------------------------------------------------------------ making objects

// Makes the objects of a plan in two passes: first every object and component (inside the
// caller's World::Batch, so no callback runs yet), then every field value, when every
// reference target exists.
class Builder {
public:
    Builder(World& w, std::vector<std::string>& errors) : w_(w), ctx_(errors) {}

    Frame& frame(const std::string& file) {
        frames_.emplace_back();
        frames_.back().file = &file;
        return frames_.back();
    }

    GameObject& build(const ObjectPlan& p, Transform* parent, Frame& f) {
        if (p.instanceOf) {
            const Template::Impl& t = p.instanceOf->impl();
            Frame& inner = frame(t.file);
            GameObject& go = build(t.root, parent, inner);
            inner.root = &go;
            if (p.name) go.setName(*p.name);
            apply(p, go);
            return go;
        }
        GameObject& go = w_.createObject(p.name ? *p.name : std::string("GameObject"), parent);
        apply(p, go);
        for (const ComponentPlan& c : p.components) {
            Component& comp = go.addComponent(c.type->make());
            if (!c.enabled) comp.setEnabled(false);
            if (!c.fields.empty()) reads_.push_back(Read{&comp, &c, &f});
        }
        for (const ObjectPlan& ch : p.children) build(ch, &go.transform(), f);
        return go;
    }

    void readFields() {
        for (const Read& r : reads_) {
            ctx_.setFrame(*r.frame);
            for (const FieldPlan& fp : r.plan->fields) {
                ctx_.at(*r.frame->file, fp.pointer);
                try {
                    if (const FieldInfo* f = TypeRegistry::instance().field(*r.plan->type, fp.name); f && f->read)
                        f->read(*r.comp, *fp.value, ctx_);
                    else
                        ctx_.error("unknown field '" + fp.name + "' of " + r.plan->type->name);
                } catch (const std::exception& e) {
                    ctx_.error(json::faultText(e));
                }
            }
        }
        reads_.clear();
    }

    FrameContext& context() { return ctx_; }

private:
    // Tag, layer, pose and active flag; on an instance, the overrides.
    static void apply(const ObjectPlan& p, GameObject& go) {
        if (p.tag) go.setTag(*p.tag);
        if (p.layer) go.setLayer(*p.layer);
        if (p.position) go.transform().setLocalPosition(*p.position);
        if (p.rotation) go.transform().setLocalRotation(*p.rotation);
        if (p.scale) go.transform().setLocalScale(*p.scale);
        if (p.active) go.setActive(*p.active);
    }

    struct Read {
        Component* comp;  // alive for the whole build: nothing is destroyed before the batch closes
        const ComponentPlan* plan;
        const Frame* frame;
    };
    World& w_;
    FrameContext ctx_;
    std::deque<Frame> frames_;  // stable addresses
    std::vector<Read> reads_;
};

GameObject& instantiateImpl(const Template::Impl& t, Transform* parent, const Vec3* pos, const Quat* rot) {
    World& w = parent ? parent->gameObject().world() : World::current();
    std::vector<std::string> errors;
    GameObject* root = nullptr;
    {
        World::Batch batch(w);
        Builder b(w, errors);
        Frame& f = b.frame(t.file);
        root = &b.build(t.root, parent, f);
        f.root = root;
        if (pos) root->transform().setLocalPosition(*pos);
        if (rot) root->transform().setLocalRotation(*rot);
        b.readFields();
    }
    for (const auto& e : errors) Log::error(e);
    return *root;
}

// Tracks templates being loaded, so a template that includes itself is an error, not a loop.
std::vector<std::string>& templatesLoading() {
    static std::vector<std::string> v;
    return v;
}

LoadResult g_lastScene;

bool safeSceneName(const std::string& name) {
    if (name.empty() || name.front() == '.' || name.find("..") != std::string::npos) return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

}  // namespace

// ------------------------------------------------------------------ templates

Template::~Template() = default;

const std::string& Template::rootName() const { return impl_->rootName; }

std::shared_ptr<Template> Template::fromJson(std::string_view text, const std::string& fileName, LoadResult* result) {
    LoadResult local;
    LoadResult& r = result ? *result : local;
    r = LoadResult{};
    auto impl = std::make_unique<Impl>();
    impl->file = fileName;
    bool parsed = parseJson(text, impl->file, impl->doc, r.errors);
    if (parsed) {
        Compiler c(impl->file, r.errors);
        c.object(impl->doc, "", impl->root);
    }
    // The trial runs even after faults in the structure (the plan leaves faulty parts out), so
    // one load reports every fault of the file.
    if (parsed) {
        const ObjectPlan& p = impl->root;
        impl->rootName = p.name ? *p.name : p.instanceOf ? p.instanceOf->rootName() : std::string("GameObject");
        // A trial instantiation in a private world checks what only real objects can: value
        // types, references and their component kinds, assets. The batch never closes on live
        // objects, so no component callback runs; a template that passes instantiates cleanly.
        World* previous = World::currentOrNull();
        {
            World scratch;
            World::Batch batch(scratch);
            Builder b(scratch, r.errors);
            Frame& f = b.frame(impl->file);
            GameObject& root = b.build(impl->root, nullptr, f);
            f.root = &root;
            b.readFields();
            scratch.destroyImmediate(root);
        }
        if (previous) previous->makeCurrent();
    }
    r.ok = r.errors.empty();
    if (!r.ok) return nullptr;
    auto t = std::make_shared<Template>();
    t->impl_ = std::move(impl);
    return t;
}

GameObject& instantiate(const Template& t, Transform* parent) { return instantiateImpl(t.impl(), parent, nullptr, nullptr); }

GameObject& instantiate(const Template& t, const Vec3& position, const Quat& rotation, Transform* parent) {
    return instantiateImpl(t.impl(), parent, &position, &rotation);
}

void registerTemplateLoader() {
    Resources::registerLoader<Template>([](const std::string& path, const std::string& fileBase, std::string& err) -> std::shared_ptr<Resource> {
        auto& loading = templatesLoading();
        for (const auto& p : loading)
            if (p == path) {
                err = "template '" + path + "' includes itself";
                return nullptr;
            }
        std::string file = fileBase + ".json";
        std::string text, why;
        switch (readRegularFile(file, FileKind::Template, text, why)) {
            case FileRead::Ok: break;
            case FileRead::Missing: err = "missing asset '" + path + "' (no file " + file + ")"; return nullptr;
            default: err = file + ": " + why; return nullptr;
        }
        loading.push_back(path);
        LoadResult r;
        auto t = Template::fromJson(text, file, &r);
        loading.pop_back();
        if (!t) err = r.message();
        return t;
    });
}

// ------------------------------------------------------------------ scenes

void registerSceneSettingsReader(const std::string& key, SceneSettingsReader reader) {
    settingsReaders()[key] = std::move(reader);
}

namespace {

// A scene file read and checked. The plans point into `doc`: a ScenePlan stays where it was made.
struct ScenePlan {
    std::string file;
    Json doc;
    std::vector<ObjectPlan> objects;
    std::vector<std::pair<std::string, const Json*>> settings;
};

// Parses and checks the structure; the faults go to `errors`. False when the text is no JSON.
bool compileScene(std::string_view text, ScenePlan& p, std::vector<std::string>& errors) {
    if (!parseJson(text, p.file, p.doc, errors)) return false;
    Compiler c(p.file, errors);
    if (!p.doc.is_object()) {
        c.error("", "expected a scene object with \"objects\"");
        return true;
    }
    for (auto it = p.doc.begin(); it != p.doc.end(); ++it) {
        const std::string& k = it.key();
        if (k == "objects") {
            if (!it->is_array()) {
                c.error("/objects", "expected an array of objects");
                continue;
            }
            p.objects.resize(it->size());
            for (size_t i = 0; i < it->size(); ++i) c.object((*it)[i], "/objects/" + std::to_string(i), p.objects[i]);
        } else if (k == "settings") {
            if (!it->is_object()) {
                c.error("/settings", "expected an object");
                continue;
            }
            for (auto s = it->begin(); s != it->end(); ++s) {
                if (!settingsReaders().count(s.key())) c.error("/settings/" + pointerToken(s.key()), "no reader for scene setting '" + s.key() + "'");
                else p.settings.emplace_back(s.key(), &*s);
            }
        } else {
            c.error("/" + pointerToken(k), "unknown key '" + k + "'");
        }
    }
    return true;
}

// Makes the plan's objects in `w`, then (when all went well) hands the scene settings to their
// readers. Objects are made even after structural faults, to report the faults in values too;
// a faulty scene is removed again before any callback runs. A trial build reads no settings
// and always removes its objects before their callbacks.
void buildScene(World& w, const ScenePlan& p, std::vector<std::string>& errors, bool trial) {
    w.makeCurrent();
    World::Batch batch(w);
    std::vector<GameObject*> roots;
    Builder b(w, errors);
    Frame& f = b.frame(p.file);
    f.sceneRoots = &roots;
    for (const ObjectPlan& o : p.objects) roots.push_back(&b.build(o, nullptr, f));
    b.readFields();
    if (errors.empty() && !trial) {
        // Settings readers see the finished objects before any of their callbacks run.
        FrameContext& ctx = b.context();
        ctx.setFrame(f);
        std::vector<std::string> pointers;
        pointers.reserve(p.settings.size());
        for (auto& [key, value] : p.settings) {
            pointers.push_back("/settings/" + pointerToken(key));
            ctx.at(p.file, pointers.back());
            try {
                settingsReaders()[key](w, *value, ctx);
            } catch (const std::exception& e) {
                ctx.error(json::faultText(e));
            }
        }
    }
    // All or nothing: a faulty scene leaves no objects behind (none got a callback yet).
    if (!errors.empty() || trial)
        for (GameObject* go : roots) w.destroyImmediate(*go);
}

// Reads and checks a scene file without touching `w`: its structure, then a trial build in a
// private world (as a template's check does) for what only real objects show: value types,
// references and their component kinds. Only the scene settings are left to the real build.
std::shared_ptr<ScenePlan> checkSceneFile(const std::string& file, LoadResult& r) {
    auto p = std::make_shared<ScenePlan>();
    p->file = file;
    std::string text;
    if (readSceneText(file, text, r.errors) && compileScene(text, *p, r.errors)) {
        World* previous = World::currentOrNull();
        {
            World scratch;
            buildScene(scratch, *p, r.errors, true);
        }
        if (previous) previous->makeCurrent();
    }
    r.ok = r.errors.empty();
    return r.ok ? p : nullptr;
}

void finishSceneLoad(LoadResult r) {
    for (const auto& e : r.errors) Log::error(e);
    g_lastScene = std::move(r);
}

}  // namespace

LoadResult loadSceneJson(World& w, std::string_view text, const std::string& fileName) {
    LoadResult r;
    ScenePlan p;
    p.file = fileName;
    if (compileScene(text, p, r.errors)) buildScene(w, p, r.errors, false);
    r.ok = r.errors.empty();
    return r;
}

LoadResult loadSceneFile(World& w, const std::string& file) {
    std::string text;
    LoadResult r;
    if (!readSceneText(file, text, r.errors)) {
        r.ok = false;
        return r;
    }
    return loadSceneJson(w, text, file);
}

void installSceneLoader(World& w) {
    w.setSceneLoader([](World&, const std::string& name) -> World::SceneBuild {
        LoadResult r;
        if (!safeSceneName(name)) {
            r.ok = false;
            r.errors.push_back("bad scene name '" + name + "'");
            finishSceneLoad(std::move(r));
            return nullptr;
        }
        std::shared_ptr<ScenePlan> plan = checkSceneFile(Resources::dataRoot() + "/Scenes/" + name + ".json", r);
        if (!plan) {
            finishSceneLoad(std::move(r));
            return nullptr;
        }
        return [plan](World& world) {
            LoadResult built;
            buildScene(world, *plan, built.errors, false);
            built.ok = built.errors.empty();
            bool ok = built.ok;
            finishSceneLoad(std::move(built));
            return ok;
        };
    });
}

const LoadResult& lastSceneLoadResult() { return g_lastScene; }

}  // namespace engine
