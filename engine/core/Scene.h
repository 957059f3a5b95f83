#pragma once
// The scene: owns every object, runs the frame, and holds the engine services.
//
// One frame (Frame), in this order; the numbered points are the FramePhase hooks
// where engine services run, with the enum's own values:
//   0 Input: input consumers (pointer routing of the interface), on the input
//     polled before the frame;
//     then the fixed steps, as many as the accumulated game time needs (0.02 s, at
//     most 5), each running FixedUpdate of every active component, then
//   1 PhysicsStep: the physics step with its trigger and contact callbacks;
//     then Update of every active component, in creation order; the routines due
//     (one frame waited, or their seconds passed); the named invocations due;
//   2 Tweens;
//   3 Animators (and their events);
//     then LateUpdate;
//   4 Cameras;
//     then the end-of-frame destruction (OnDestroy, children first);
//   5 EndOfFrame.
// Start runs for new components before the fixed steps and before Update.
// Rendering is the caller's, after Frame returns.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameClock.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Template.h"

namespace engine {

class Resources;
class PhysicsWorld;
class TweenManager;
class AudioSystem;
class RenderWorld;
class AnimatorSystem;
class CameraSystem;

// Points in the frame where engine services run, in run order (see the frame above).
enum class FramePhase : int {
    Input = 0,        // first in the frame, before the fixed steps (input polled before Frame)
    PhysicsStep = 1,  // once per fixed step, after FixedUpdate (dt = fixed step)
    Tweens = 2,       // after Update, routines and invocations
    Animators = 3,
    Cameras = 4,     // after LateUpdate
    EndOfFrame = 5,  // after destruction
    Count = 6
};

// A service of the scene; created on first use through Scene::Service<T>().
class SceneService {
public:
    virtual ~SceneService() = default;
    virtual void RunPhase(FramePhase, float /*dt*/) {}
};

class Scene {
public:
    explicit Scene(uint64_t seed = 1);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // ---- time -------------------------------------------------------------------
    const GameClock& Time() const { return clock_; }
    void SetTimeScale(float scale) { clock_.timeScale = scale < 0 ? 0 : scale; }
    // Runs one frame of `realSeconds` (scaled by timeScale) as listed above.
    void Frame(float realSeconds);

    RandomGenerator& Random() { return random_; }

    // ---- objects ----------------------------------------------------------------
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // Clones `tpl` into the scene. With a position and rotation (world space) the root
    // is placed there (under `parent` by derived local values); without them the
    // template's own local values are kept under `parent`. Awake runs inside.
    SceneObject& Instantiate(const Template& tpl, SceneObject* parent = nullptr);
    SceneObject& Instantiate(const Template& tpl, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);
    // A copy of a live object's tree under `parent`, with its local transform kept
    // (references inside the tree point to the copies). Awake runs inside.
    SceneObject& Clone(const SceneObject& original, SceneObject* parent = nullptr);
    // Takes effect at the end of the frame; handles read as none from now on.
    void Destroy(SceneObject& object);
    void Destroy(SceneObject& object, float seconds);
    void Destroy(Component& component);
    void DestroyAll();

    const std::vector<SceneObject*>& Roots() const { return roots_; }
    size_t ObjectCount() const { return objects_.size(); }
    // Rises whenever an object is created, destroyed or (de)activated or a component is
    // added or (dis)enabled; with SceneNode::ChangeCount (moves and re-parenting) it tells
    // a service whether anything at all changed since it last looked.
    uint64_t StructureChanges() const { return structureChanges_; }
    // Every object in creation order, those destroyed this frame included (read-only:
    // state checks and tools).
    const std::vector<std::unique_ptr<SceneObject>>& Objects() const { return objects_; }
    // A root object by name or a path from the roots ("Canvas/Menu/Play").
    SceneObject* Find(std::string_view path) const;
    // A root object's place among the roots.
    int RootIndex(const SceneObject& o) const;
    // The first active object with the tag, in hierarchy order.
    SceneObject* FindWithTag(std::string_view tag) const;
    std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
    template <class T>
    T* FindComponent(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = false) const;

    // ---- services ---------------------------------------------------------------
    template <class T>
    T& Service();
    template <class T>
    T* FindService() const;
    void AddPhaseHook(FramePhase phase, SceneService* service);
    void RemovePhaseHook(SceneService* service);
    Resources* Assets() const { return resources_; }
    void SetAssets(Resources* r) { resources_ = r; }
    bool Headless() const { return headless_; }
    void SetHeadless(bool h) { headless_ = h; }

    // Defined by the services themselves.
    PhysicsWorld& Physics();
    TweenManager& Tweens();
    AudioSystem& Audio();
    RenderWorld& Render();
    AnimatorSystem& Animators();
    CameraSystem& Cameras();

    // Routines still running (stopped and finished ones not counted).
    size_t RunningRoutineCount() const;

    // Runs `fn` as callback `callback` of `c`: an escaping exception is logged with
    // the object's name and the callback, and the caller goes on.
    template <class F>
    void SafeCall(Component& c, const char* callback, F&& fn);
    static void ReportException(const Component& c, const char* callback, const char* what);

private:
    friend class Component;
    friend class SceneObject;
    friend class SceneNode;

    // ---- routines and invocations, reached through Component -----------------------
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    // Stopping a routine from inside itself is safe: it is marked stopped and its
    // frame goes once control is back in the scene.
    void StopRoutine(RoutineHandle h);
    void StopRoutines(Component& owner);
    void Invoke(Component& owner, const std::string& name, float seconds, float repeat,
                std::function<void()> action);
    void CancelInvoke(Component& owner, const std::string* name);
    bool IsInvoking(const Component& owner, const std::string& name) const;

    // ---- bookkeeping of objects and nodes --------------------------------------------
    uint64_t structureChanges_ = 0;
    void SetRootIndex(SceneObject& o, int index);
    void AddRoot(SceneObject& o);
    void RemoveRoot(SceneObject& o);
    void OnActiveChanged(SceneObject& o);
    void OnComponentAdded(Component& c);
    void OnComponentEnableChanged(Component& c);

    struct RoutineEntry;
    struct InvokeEntry;
    void RunStarts();
    void RunFixedSteps();
    void RunList(std::vector<Component*>& list, uint8_t bit);
    void RunRoutines();
    void Kill(RoutineEntry& e);
    // Takes the finished routines out of the list (those still on the stack stay when
    // `keepRunning`); their entries are kept for the next routines to start.
    void DropDeadRoutines(bool keepRunning);
    void RunInvocations();
    void RunPhase(FramePhase phase, float dt);
    void ProcessDestroyed();
    void DestroyNow(SceneObject& o);
    void KillSubtree(SceneObject& o);
    void AttachCloned(Template::Clone& clone);
    SceneObject& InstantiateAt(const Template& tpl, SceneObject* parent, const Vec3* position,
                               const Quat* rotation);
    void AwakeSubtree(SceneObject& o);
    void RefreshEnabled(Component& c);
    void CompactLists();

    GameClock clock_;
    RandomGenerator random_;
    double fixedAccumulator_ = 0.0;
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<SceneObject*> roots_;
    std::vector<Component*> updateList_, fixedList_, lateList_, startQueue_;
    std::vector<SceneObject*> pendingDestroy_;
    std::vector<Component*> pendingComponentDestroy_;
    std::vector<SceneObject*> timedDestroy_;
    bool needsCompact_ = false;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<std::unique_ptr<RoutineEntry>> spareRoutines_;
    uint64_t nextRoutineId_ = 1;
    std::vector<InvokeEntry> invokes_;
    uint64_t nextInvokeSeq_ = 1;
    std::vector<std::pair<std::type_index, std::unique_ptr<SceneService>>> services_;
    std::vector<SceneService*> hooks_[int(FramePhase::Count)];
    Resources* resources_ = nullptr;
    bool headless_ = true;
    bool tearingDown_ = false;
};

// ---- templates ---------------------------------------------------------------------

template <class T>
T& Scene::Service() {
    for (auto& [id, s] : services_)
        if (id == std::type_index(typeid(T))) return static_cast<T&>(*s);
    auto s = std::make_unique<T>(*this);
    T& ref = *s;
    services_.emplace_back(std::type_index(typeid(T)), std::move(s));
    return ref;
}

template <class T>
T* Scene::FindService() const {
    for (auto& [id, s] : services_)
        if (id == std::type_index(typeid(T))) return static_cast<T*>(s.get());
    return nullptr;
}

template <class F>
void Scene::SafeCall(Component& c, const char* callback, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        ReportException(c, callback, e.what());
    } catch (...) {
        ReportException(c, callback, "unknown exception");
    }
}

template <class T>
T* Scene::FindComponent(bool includeInactive) const {
    for (SceneObject* r : roots_)
        if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindComponents(bool includeInactive) const {
    std::vector<T*> out;
    for (SceneObject* r : roots_) {
        if (r->Destroyed()) continue;
        auto part = r->GetComponentsInChildren<T>(includeInactive);
        out.insert(out.end(), part.begin(), part.end());
    }
    return out;
}

}  // namespace engine
