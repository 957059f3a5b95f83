/*
 * Holds a scene's objects, drives their callbacks frame by frame and frees what was destroyed.
 * Frame advances the clock, then runs starts, fixed steps, updates, routines, invocations and late
 * updates in a fixed order, with service hooks between them. Activation changes reach components
 * through RefreshEnabled, which decides on Awake, OnEnable and OnDisable and queues Start. Destroy
 * only marks things dead; ProcessDestroyed later runs their last callbacks, ends their routines
 * and invocations, and then frees the memory. Raw component pointers in the lists therefore stay
 * valid until the next ProcessDestroyed, and the loops test Dead() instead.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

namespace {
// Slack for rounding in summed frame times. Adding 0.1 ten times in double gives
// 0.9999999999999999, so a deadline of 1 would otherwise be met one frame late.
constexpr double TIME_EPSILON = 1e-7;
}

// Owns the coroutine frame once StartRoutine has released it from its Routine. ownerRaw serves for
// comparing and for routineCount_ even after the owner is dead; ProcessDestroyed kills the entry
// before it frees the component, so the pointer does not outlive its target.
struct Scene::RoutineEntry {
    uint64_t id = 0;
    Routine::Handle handle;
    Ref<Component> owner;
    Component* ownerRaw = nullptr;
    bool dead = false;
    // Its frame is on the stack (resumed, or its wait condition being asked): a stop
    // then only marks it, and the resumer frees the frame once control is back.
    bool running = false;
};

// seq orders entries with the same due time and tells RunInvocations which ones were added during
// its own pass. A repeat of zero or less means the action runs once.
struct Scene::InvokeEntry {
    uint64_t seq = 0;
    Ref<Component> owner;
    Component* ownerRaw = nullptr;
    std::string name;
    double due = 0.0;
    float repeat = 0.0f;
    std::function<void()> action;
    bool cancelled = false;
};

namespace {
// Routine entries made with the scene, for the routines a level's play starts at once.
constexpr size_t SPARE_ROUTINES = 32;
}  // namespace

Scene::Scene(uint64_t seed) : random_(seed) {
    routines_.reserve(2 * SPARE_ROUTINES);
    spareRoutines_.reserve(2 * SPARE_ROUTINES);
    for (size_t i = 0; i < SPARE_ROUTINES; ++i) spareRoutines_.push_back(std::make_unique<RoutineEntry>());
}

// Goes through the normal destruction path first, so components get OnDisable and OnDestroy while
// the services still exist. Routine frames left over are destroyed before the objects, since their
// locals may refer to them. Services then go from the last added to the first.
Scene::~Scene() {
    tearingDown_ = true;
    DestroyAll();
    ProcessDestroyed();
    for (auto& r : routines_)
        if (!r->dead && r->handle) r->handle.destroy();
    routines_.clear();
    invokes_.clear();
    objects_.clear();
    // Services last: components may release what services handed them.
    while (!services_.empty()) services_.pop_back();
}

// ---- frame -------------------------------------------------------------------------

void Scene::Frame(float realSeconds) {
    if (realSeconds < 0) realSeconds = 0;
    clock_.frameCount++;
    clock_.unscaledDeltaTime = realSeconds;
    clock_.unscaledTime += realSeconds;
    // With timeScale 0 the game time stands still: Seconds waits and delayed invocations do not
    // advance, but frameCount does, so NextFrame routines and updates go on.
    clock_.deltaTime = realSeconds * clock_.timeScale;
    clock_.time += clock_.deltaTime;

    RunPhase(FramePhase::Input, clock_.deltaTime);
    RunStarts();
    RunFixedSteps();
    // Fixed steps may have enabled components; their Start runs here, ahead of the first Update.
    RunStarts();
    RunList(updateList_, detail::CbUpdate);
    RunRoutines();
    RunInvocations();
    RunPhase(FramePhase::Tweens, clock_.deltaTime);
    RunPhase(FramePhase::Animators, clock_.deltaTime);
    RunList(lateList_, detail::CbLateUpdate);
    RunPhase(FramePhase::Cameras, clock_.deltaTime);

    for (size_t i = 0; i < timedDestroy_.size(); ++i) {
        // Destroy only marks the object and queues it, so this list does not change under the
        // loop. An object listed twice, or already killed along with a parent, is skipped by the
        // Destroyed() test; ProcessDestroyed removes its entries before freeing it.
        SceneObject* o = timedDestroy_[i];
        if (!o->Destroyed() && clock_.time + TIME_EPSILON >= o->destroyAt_) Destroy(*o);
    }
    ProcessDestroyed();
    RunPhase(FramePhase::EndOfFrame, clock_.deltaTime);
}

// Turns a variable frame time into whole steps of fixedDeltaTime and carries the remainder to the
// next frame. While a step runs, clock_.deltaTime holds the step length, so FixedUpdate reads the
// right value; the frame's own value is put back at the end, as the later phases need it.
void Scene::RunFixedSteps() {
    const float fixed = clock_.fixedDeltaTime;
    const float frameDelta = clock_.deltaTime;
    fixedAccumulator_ += frameDelta;
    int steps = 0;
    // With a step of 0.25, a limit of 3 and 1.9 accumulated, three steps leave 1.15, and fmod then
    // keeps 0.15, dropping four whole steps.
    while (fixedAccumulator_ + TIME_EPSILON >= fixed && steps < clock_.maxFixedStepsPerFrame) {
        fixedAccumulator_ -= fixed;
        ++steps;
        clock_.fixedTime += fixed;
        clock_.inFixedStep = true;
        clock_.deltaTime = fixed;
        RunStarts();
        RunList(fixedList_, detail::CbFixedUpdate);
        RunPhase(FramePhase::PhysicsStep, fixed);
        clock_.inFixedStep = false;
    }
    // A frame longer than the step budget drops the excess instead of spiralling.
    if (fixedAccumulator_ >= fixed) fixedAccumulator_ = std::fmod(fixedAccumulator_, double(fixed));
    // The epsilon lets a step run slightly early, which leaves a tiny negative rest: 0.49999995
    // with a step of 0.5 leaves -0.00000005.
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
    clock_.deltaTime = frameDelta;
}

// A Start may enable further components, which append to the queue; the size is read again each
// turn, so they start in this same pass. A component disabled since it was queued is dropped with
// startQueued_ reset, so that RefreshEnabled can queue it again when it is next enabled.
void Scene::RunStarts() {
    for (size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        if (!c) continue;
        c->startQueued_ = false;
        if (c->Dead() || !c->enabledCalled_ || c->started_) continue;
        c->started_ = true;
        SafeCall(*c, "Start", [c] { c->Start(); });
    }
    startQueue_.clear();
}

void Scene::RunList(std::vector<Component*>& list, uint8_t bit) {
    // The size is taken once, so components added by a callback wait for the next pass. Elements
    // are read by index because such an addition can reallocate the list.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c->Dead() || !c->enabledCalled_) continue;
        // Covers components enabled after the last RunStarts: Start still comes before their first
        // update. Their queue entry is later skipped because started_ is set. Start may disable or
        // destroy the component, hence the second test.
        if (!c->started_) {
            c->started_ = true;
            SafeCall(*c, "Start", [c] { c->Start(); });
            if (c->Dead() || !c->enabledCalled_) continue;
        }
        switch (bit) {
            case detail::CbUpdate:
                SafeCall(*c, "Update", [c] { c->Update(); });
                break;
            case detail::CbFixedUpdate:
                SafeCall(*c, "FixedUpdate", [c] { c->FixedUpdate(); });
                break;
            default:
                SafeCall(*c, "LateUpdate", [c] { c->LateUpdate(); });
                break;
        }
    }
}

void Scene::RunPhase(FramePhase phase, float dt) {
    auto& list = hooks_[int(phase)];
    for (size_t i = 0; i < list.size(); ++i) list[i]->RunPhase(phase, dt);
}

void Scene::AddPhaseHook(FramePhase phase, SceneService* service) {
    hooks_[int(phase)].push_back(service);
}

void Scene::RemovePhaseHook(SceneService* service) {
    for (auto& list : hooks_) std::erase(list, service);
}

void Scene::ReportException(const Component& c, const char* callback, const char* what) {
    std::string name = c.object_ ? c.object_->Name() : std::string("?");
    Log::Error("exception in {}.{} ({}): {}", name, callback, c.TypeName(), what);
}

// ---- objects -----------------------------------------------------------------------

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
    ++structureChanges_;
    auto o = std::make_unique<SceneObject>(std::move(name));
    SceneObject* raw = o.get();
    raw->scene_ = this;
    objects_.push_back(std::move(o));
    if (parent) {
        raw->node_.parent_ = &parent->node_;
        parent->node_.children_.push_back(&raw->node_);
        raw->activeInHierarchy_ = parent->activeInHierarchy_ && raw->activeSelf_;
    } else {
        roots_.push_back(raw);
    }
    raw->awakeDone_ = raw->activeInHierarchy_;
    return *raw;
}

// Only registers the clones for updates. RunList passes over them until enabledCalled_ is set,
// which leaves InstantiateAt free to place the root before AwakeSubtree enables anything.
void Scene::AttachCloned(Template::Clone& clone) {
    ++structureChanges_;
    for (Component* c : clone.components) {
        if (c->callbackMask_ & detail::CbUpdate) updateList_.push_back(c);
        if (c->callbackMask_ & detail::CbFixedUpdate) fixedList_.push_back(c);
        if (c->callbackMask_ & detail::CbLateUpdate) lateList_.push_back(c);
    }
}

SceneObject& Scene::Instantiate(const Template& tpl, SceneObject* parent) {
    return InstantiateAt(tpl, parent, nullptr, nullptr);
}

SceneObject& Scene::Instantiate(const Template& tpl, Vec3 position, Quat rotation, SceneObject* parent) {
    return InstantiateAt(tpl, parent, &position, &rotation);
}

SceneObject& Scene::Clone(const SceneObject& original, SceneObject* parent) {
    Template copy("copy of " + original.Name());
    copy.CaptureFrom(original);
    return Instantiate(copy, parent);
}

SceneObject& Scene::InstantiateAt(const Template& tpl, SceneObject* parent, const Vec3* position,
                                  const Quat* rotation) {
    ORB_ASSERT(!tpl.Empty(), "instantiating an empty template");
    Template::Clone clone;
    tpl.CloneTree(
        clone,
        [this](std::unique_ptr<SceneObject> o, SceneObject* p) {
            SceneObject* raw = o.get();
            raw->scene_ = this;
            objects_.push_back(std::move(o));
            if (p) {
                raw->node_.parent_ = &p->node_;
                p->node_.children_.push_back(&raw->node_);
                raw->activeInHierarchy_ = p->activeInHierarchy_ && raw->activeSelf_;
            } else {
                roots_.push_back(raw);
                raw->activeInHierarchy_ = raw->activeSelf_;
            }
        },
        parent);
    AttachCloned(clone);
    SceneObject& root = *clone.objects.front();
    // Placed before Awake, so creation steps see the final transform.
    if (position) root.Node().SetPositionAndRotation(*position, *rotation);
    AwakeSubtree(root);
    return root;
}

// Parents wake before their children. An inactive object ends the descent, so its subtree stays
// asleep until it is activated. The component loop reads the size each turn, since an Awake may
// add components.
void Scene::AwakeSubtree(SceneObject& o) {
    if (o.Destroyed() || !o.activeInHierarchy_) return;
    o.awakeDone_ = true;
    for (size_t i = 0; i < o.components_.size(); ++i) RefreshEnabled(*o.components_[i]);
    auto children = o.node_.Children();
    for (SceneNode* c : children) AwakeSubtree(c->Object());
}

// Routines stop when the object goes inactive, but not when a single component is disabled.
// Pending invocations are left alone in both cases: RunInvocations tests only whether the owner is
// dead.
void Scene::OnActiveChanged(SceneObject& o) {
    ++structureChanges_;
    if (o.activeInHierarchy_) o.awakeDone_ = true;
    for (size_t i = 0; i < o.components_.size(); ++i) RefreshEnabled(*o.components_[i]);
    if (!o.activeInHierarchy_) {
        for (auto& c : o.components_)
            if (c->routineCount_) StopRoutines(*c);
    }
}

void Scene::OnComponentAdded(Component& c) {
    ++structureChanges_;
    if (c.callbackMask_ & detail::CbUpdate) updateList_.push_back(&c);
    if (c.callbackMask_ & detail::CbFixedUpdate) fixedList_.push_back(&c);
    if (c.callbackMask_ & detail::CbLateUpdate) lateList_.push_back(&c);
    RefreshEnabled(c);
}

void Scene::OnComponentEnableChanged(Component& c) {
    ++structureChanges_;
    RefreshEnabled(c);
}

// Brings a component's callbacks in line with its flags and the state of its object; calling it
// again with nothing changed does nothing. Each flag is set before its callback, so a callback
// that toggles the component and comes back here cannot cause the same call twice. Awake needs
// only an active object, even for a disabled component, while OnEnable also needs enabled_.
void Scene::RefreshEnabled(Component& c) {
    if (c.Dead()) return;
    SceneObject& o = *c.object_;
    if (!o.activeInHierarchy_) {
        if (c.enabledCalled_) {
            c.enabledCalled_ = false;
            SafeCall(c, "OnDisable", [&c] { c.OnDisable(); });
        }
        return;
    }
    if (!c.awoken_) {
        c.awoken_ = true;
        SafeCall(c, "Awake", [&c] { c.Awake(); });
        // Awake may have destroyed the component or switched its object off; OnEnable must not
        // follow then.
        if (c.Dead() || !c.object_->activeInHierarchy_) return;
    }
    if (c.enabled_ && !c.enabledCalled_) {
        c.enabledCalled_ = true;
        SafeCall(c, "OnEnable", [&c] { c.OnEnable(); });
        if (!c.started_ && !c.startQueued_ && !c.Dead()) {
            c.startQueued_ = true;
            startQueue_.push_back(&c);
        }
    } else if (!c.enabled_ && c.enabledCalled_) {
        c.enabledCalled_ = false;
        SafeCall(c, "OnDisable", [&c] { c.OnDisable(); });
    }
}

void Scene::KillSubtree(SceneObject& o) {
    o.life_.Kill();
    for (auto& c : o.components_) c->life_.Kill();
    for (SceneNode* child : o.node_.Children()) KillSubtree(child->Object());
}

// Marks the whole subtree dead at once but queues only its top, as DestroyNow walks down from
// there. Callbacks and freeing wait for ProcessDestroyed, so the caller's reference stays usable
// until then.
void Scene::Destroy(SceneObject& o) {
    if (o.Destroyed()) return;
    ORB_ASSERT(o.scene_ == this, "destroying an object of another scene");
    // Components still owe their OnDisable/OnDestroy; remember which were live.
    KillSubtree(o);
    pendingDestroy_.push_back(&o);
}

void Scene::Destroy(SceneObject& o, float seconds) {
    if (o.Destroyed()) return;
    if (seconds <= 0) {
        Destroy(o);
        return;
    }
    double at = clock_.time + double(seconds);
    // The earliest request wins: a delay of 5 followed by one of 2 gives 2, and a later request
    // for 10 changes nothing. A negative destroyAt_ means no time is set.
    if (o.destroyAt_ < 0 || at < o.destroyAt_) o.destroyAt_ = at;
    timedDestroy_.push_back(&o);
}

void Scene::Destroy(Component& c) {
    if (c.Dead()) return;
    c.life_.Kill();
    pendingComponentDestroy_.push_back(&c);
}

void Scene::DestroyAll() {
    auto roots = roots_;
    for (SceneObject* r : roots) Destroy(*r);
}

// Runs the last callbacks, children before parents; memory is freed later. A child destroyed on
// its own and again through its parent is queued twice, and inDestroyList_ makes the second visit
// return. A component that never woke gets no OnDestroy.
void Scene::DestroyNow(SceneObject& o) {
    ++structureChanges_;
    if (o.inDestroyList_) return;
    o.inDestroyList_ = true;
    auto children = o.node_.Children();
    for (SceneNode* child : children) DestroyNow(child->Object());
    for (size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.enabledCalled_) {
            c.enabledCalled_ = false;
            SafeCall(c, "OnDisable", [&c] { c.OnDisable(); });
        }
        if (c.awoken_) {
            c.awoken_ = false;
            SafeCall(c, "OnDestroy", [&c] { c.OnDestroy(); });
        }
    }
}

// Works in stages whose order matters: all callbacks first, then removal of each list entry that
// points at the dead, then detaching from living parents, and the memory last. Freeing any earlier
// would leave the lists with dangling pointers that the Dead() tests still read.
void Scene::ProcessDestroyed() {
    if (pendingDestroy_.empty() && pendingComponentDestroy_.empty()) return;
    std::vector<Component*> deadComponents;
    // OnDestroy may destroy more; keep going until nothing new is pending.
    while (!pendingDestroy_.empty() || !pendingComponentDestroy_.empty()) {
        auto objects = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (SceneObject* o : objects) DestroyNow(*o);
        auto comps = std::move(pendingComponentDestroy_);
        pendingComponentDestroy_.clear();
        for (Component* c : comps) {
            if (c->object_->inDestroyList_) continue;  // goes with its object
            if (c->enabledCalled_) {
                c->enabledCalled_ = false;
                SafeCall(*c, "OnDisable", [c] { c->OnDisable(); });
            }
            if (c->awoken_) {
                c->awoken_ = false;
                SafeCall(*c, "OnDestroy", [c] { c->OnDestroy(); });
            }
            deadComponents.push_back(c);
        }
    }

    // Routines and invocations of the dead end here, before the memory goes.
    for (auto& r : routines_)
        if (!r->dead && r->ownerRaw->Dead()) Kill(*r);
    // Entries whose frame is still on the stack are kept, because RunRoutines reads them again
    // after the resume returns.
    DropDeadRoutines(true);
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled || e.ownerRaw->Dead(); });
    std::erase_if(timedDestroy_, [](SceneObject* o) { return o->Destroyed(); });
    CompactLists();

    // Detach dead roots of subtrees from living parents, then free.
    for (auto& o : objects_) {
        if (!o->Destroyed()) continue;
        // Only the top of a dead subtree needs detaching. A dead object below a dead parent goes
        // with it, so that link is left as it is.
        SceneNode* p = o->node_.parent_;
        if (p && !p->object_->Destroyed()) {
            o->node_.DetachFromParent();
        } else if (!p) {
            std::erase(roots_, o.get());
        }
    }
    for (Component* c : deadComponents) {
        SceneObject& o = *c->object_;
        if (o.Destroyed()) continue;
        auto it = std::find_if(o.components_.begin(), o.components_.end(),
                               [c](const auto& p) { return p.get() == c; });
        if (it != o.components_.end()) o.components_.erase(it);
    }
    // Free children before parents (reverse creation order) so no destructor sees a
    // freed parent.
    for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) {
        // Only components are freed in this loop. The objects themselves live until the erase
        // below, so a component's destructor can still reach its own object.
        if ((*it)->Destroyed()) (*it)->components_.clear();
    }
    std::erase_if(objects_, [](const auto& o) { return o->Destroyed(); });
}

void Scene::CompactLists() {
    auto dead = [](Component* c) { return c->Dead(); };
    std::erase_if(updateList_, dead);
    std::erase_if(fixedList_, dead);
    std::erase_if(lateList_, dead);
    std::erase_if(startQueue_, dead);
}

// Matches the first part of the path against the roots and leaves the rest to the object's own
// Find: "a/b/c" looks for a root "a", then for "b/c" within it. If several roots share the name,
// the next one is tried when the rest is not found.
SceneObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (SceneObject* r : roots_) {
        if (r->Destroyed() || r->Name() != first) continue;
        if (slash == std::string_view::npos) return r;
        if (SceneObject* o = r->Find(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

// Depth first, an object before its children. An inactive object hides its whole subtree from the
// search.
static SceneObject* FindTagIn(SceneObject& o, std::string_view tag) {
    if (o.Destroyed() || !o.ActiveInHierarchy()) return nullptr;
    if (o.Tag() == tag) return &o;
    for (SceneNode* c : o.Node().Children())
        if (SceneObject* f = FindTagIn(c->Object(), tag)) return f;
    return nullptr;
}

static void FindAllTagIn(SceneObject& o, std::string_view tag, std::vector<SceneObject*>& out) {
    if (o.Destroyed() || !o.ActiveInHierarchy()) return;
    if (o.Tag() == tag) out.push_back(&o);
    for (SceneNode* c : o.Node().Children()) FindAllTagIn(c->Object(), tag, out);
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    for (SceneObject* r : roots_)
        if (SceneObject* f = FindTagIn(*r, tag)) return f;
    return nullptr;
}

std::vector<SceneObject*> Scene::FindAllWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (SceneObject* r : roots_) FindAllTagIn(*r, tag, out);
    return out;
}

// Gives the number of roots when the object is not among them.
int Scene::RootIndex(const SceneObject& o) const {
    auto it = std::find(roots_.begin(), roots_.end(), &o);
    return int(it - roots_.begin());
}

// The index counts positions after the object has been taken out: with roots A, B, C, moving A to
// 2 gives B, C, A. Values out of range go to the nearest end.
void Scene::SetRootIndex(SceneObject& o, int index) {
    std::erase(roots_, &o);
    index = std::clamp(index, 0, int(roots_.size()));
    roots_.insert(roots_.begin() + index, &o);
}

void Scene::AddRoot(SceneObject& o) {
    roots_.push_back(&o);
}
void Scene::RemoveRoot(SceneObject& o) {
    std::erase(roots_, &o);
}

// ---- routines ----------------------------------------------------------------------

RoutineHandle Scene::StartRoutine(Component& owner, Routine routine) {
    // The body has already run to its first wait. From here on this function must either destroy
    // the frame or hand it to an entry. An exception from that first run goes to the caller,
    // whereas later ones are reported by RunRoutines.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    auto& p = h.promise();
    if (p.error) {
        auto error = p.error;
        h.destroy();
        std::rethrow_exception(error);
    }
    if (h.done() || owner.Dead() || !owner.object_->activeInHierarchy_) {
        h.destroy();
        return {};
    }
    p.scene = this;
    if (p.wait == Routine::Wait::Time && !p.timeResolved) {
        p.wakeTime = clock_.time + double(p.pendingSeconds);
        p.timeResolved = true;
    }
    // Counted from the current frame, so a routine started before this frame's RunRoutines still
    // waits for the next one.
    if (p.wait == Routine::Wait::Frame) p.suspendedFrame = clock_.frameCount;
    std::unique_ptr<RoutineEntry> e;
    if (spareRoutines_.empty()) {
        e = std::make_unique<RoutineEntry>();
    } else {
        e = std::move(spareRoutines_.back());
        spareRoutines_.pop_back();
    }
    e->id = nextRoutineId_++;
    e->handle = h;
    e->owner = Ref<Component>(&owner);
    e->ownerRaw = &owner;
    owner.routineCount_++;
    RoutineHandle rh{e->id};
    routines_.push_back(std::move(e));
    return rh;
}

// Marks the entry and lowers the owner's count once, however often it is called. A frame that is
// running cannot be destroyed under itself, so RunRoutines does that when control returns. The
// entry stays in the list, which keeps the indexes of a loop in progress valid.
void Scene::Kill(RoutineEntry& e) {
    if (e.dead) return;
    e.dead = true;
    e.ownerRaw->routineCount_--;
    if (!e.running) e.handle.destroy();
}

void Scene::StopRoutine(RoutineHandle h) {
    if (!h) return;
    // Ids are not reused when an entry is, so a handle to a finished routine matches nothing.
    for (auto& r : routines_) {
        if (r->id == h.id && !r->dead) {
            Kill(*r);
            return;
        }
    }
}

void Scene::StopRoutines(Component& owner) {
    for (auto& r : routines_)
        if (!r->dead && r->ownerRaw == &owner) Kill(*r);
}

size_t Scene::RunningRoutineCount() const {
    size_t n = 0;
    for (auto& r : routines_) n += r->dead ? 0 : 1;
    return n;
}

void Scene::RunRoutines() {
    // Routines started during this pass lie beyond n and are first considered on the next one.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        // Entries are held by pointer: starting routines from inside one may grow the list.
        RoutineEntry& e = *routines_[i];
        if (e.dead) continue;
        Component* owner = e.owner.Get();
        if (!owner || !owner->object_->activeInHierarchy_) {
            Kill(e);
            continue;
        }
        auto& p = e.handle.promise();
        bool ready = false;
        bool failed = false;
        e.running = true;
        switch (p.wait) {
            case Routine::Wait::Frame:
                ready = clock_.frameCount > p.suspendedFrame;
                break;
            case Routine::Wait::Time:
                ready = clock_.time + TIME_EPSILON >= p.wakeTime;
                break;
            case Routine::Wait::Until: {
                try {
                    ready = p.until && p.until();
                } catch (const std::exception& ex) {
                    ReportException(*owner, "routine", ex.what());
                    failed = true;
                } catch (...) {
                    ReportException(*owner, "routine", "unknown exception");
                    failed = true;
                }
                break;
            }
            case Routine::Wait::None:
                ready = true;
                break;
        }
        // The condition may also have destroyed the owner: then it is not resumed.
        if (ready && !failed && !e.dead && e.owner.Get()) {
            // Cleared before resuming, because the body sets its next wait through await_transform
            // during the call.
            p.wait = Routine::Wait::None;
            e.handle.resume();
            if (p.error) {
                failed = true;
                try {
                    std::rethrow_exception(p.error);
                } catch (const std::exception& ex) {
                    ReportException(*e.ownerRaw, "routine", ex.what());
                } catch (...) {
                    ReportException(*e.ownerRaw, "routine", "unknown exception");
                }
            }
        }
        e.running = false;
        // Stopped from inside (by handle, all of its component, or its object switched
        // off): the frame is suspended or finished now, so it goes here.
        if (e.dead) {
            // Kill left this frame alone while it was running but has already lowered
            // routineCount_, so only the frame remains to be freed.
            e.handle.destroy();
            continue;
        }
        // A frame that threw, or whose condition threw, is ended like a finished one; running is
        // false by now, so Kill destroys it.
        if (failed || e.handle.done()) Kill(e);
    }
    DropDeadRoutines(false);
}

// Moves the living entries forward in their order and returns the dead ones, reset, to the spare
// list, where StartRoutine picks them up without allocating. The frames must be destroyed already,
// since resetting an entry only forgets its handle.
void Scene::DropDeadRoutines(bool keepRunning) {
    size_t kept = 0;
    for (size_t i = 0; i < routines_.size(); ++i) {
        std::unique_ptr<RoutineEntry>& r = routines_[i];
        if (r->dead && !(keepRunning && r->running)) {
            *r = RoutineEntry{};
            spareRoutines_.push_back(std::move(r));
        } else {
            if (kept != i) routines_[kept] = std::move(r);
            ++kept;
        }
    }
    routines_.resize(kept);
}

// ---- invocations -------------------------------------------------------------------

void Scene::Invoke(Component& owner, const std::string& name, float seconds, float repeat,
                   std::function<void()> action) {
    InvokeEntry e;
    e.seq = nextInvokeSeq_++;
    e.owner = Ref<Component>(&owner);
    e.ownerRaw = &owner;
    e.name = name;
    // Zero or negative delays are due at once, that is, at the next RunInvocations that may take
    // them.
    e.due = clock_.time + double(seconds > 0 ? seconds : 0.0f);
    e.repeat = repeat;
    e.action = std::move(action);
    invokes_.push_back(std::move(e));
}

// A null name cancels everything the owner has scheduled. Entries are only flagged, so an action
// may cancel invocations, its own included, while RunInvocations is at work; the erase comes after
// its loop.
void Scene::CancelInvoke(Component& owner, const std::string* name) {
    for (auto& e : invokes_)
        if (e.ownerRaw == &owner && (!name || e.name == *name)) e.cancelled = true;
}

bool Scene::IsInvoking(const Component& owner, const std::string& name) const {
    for (const auto& e : invokes_)
        if (!e.cancelled && e.ownerRaw == &owner && e.name == name && !owner.Dead()) return true;
    return false;
}

void Scene::RunInvocations() {
    if (invokes_.empty()) return;
    // Only those scheduled before this point may run now; new zero-time ones wait
    // for the next frame's point.
    const uint64_t limit = nextInvokeSeq_;
    for (;;) {
        // Searches the whole list again for each run, as an action may add, cancel or kill. The
        // earliest due time goes first; for equal times the lower seq does, so 7 runs before 9.
        InvokeEntry* best = nullptr;
        for (auto& e : invokes_) {
            if (e.cancelled || e.seq >= limit || e.ownerRaw->Dead()) continue;
            if (e.due > clock_.time + TIME_EPSILON) continue;
            if (!best || e.due < best->due || (e.due == best->due && e.seq < best->seq)) best = &e;
        }
        if (!best) break;
        // Copied out because the action may call Invoke, which can reallocate invokes_ and leave
        // best dangling. best must not be used after the call.
        std::function<void()> action = best->action;
        Component* owner = best->ownerRaw;
        // The next time counts from the old due time, not from now: with due 1.0, repeat 0.1 and
        // the clock at 1.5, the entry moves to 1.1 and runs once per pass until it has caught up.
        if (best->repeat > 0) {
            // Rescheduled with a new sequence number beyond the limit: it runs again
            // at a later point, never twice in one.
            best->due += double(best->repeat);
            best->seq = nextInvokeSeq_++;
        } else {
            best->cancelled = true;
        }
        SafeCall(*owner, "Invoke", [&action] { action(); });
    }
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.cancelled; });
}

}  // namespace engine
