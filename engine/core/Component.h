#pragma once
// Behaviour attached to a scene object. Callbacks run on the main thread in the frame
// order of Scene::Frame; an exception escaping one is caught at that callback,
// logged with the object's name and the callback, and the frame goes on.
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/GameClock.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class Scene;
class SceneObject;
class SceneNode;
class Template;
struct Remap;
class Collider;
struct Collision;
struct TypeInfo;

namespace detail {
enum CallbackBits : uint8_t { CbUpdate = 1, CbFixedUpdate = 2, CbLateUpdate = 4 };
template <class T>
constexpr uint8_t CallbackMaskOf();
}  // namespace detail

class Component {
public:
    Component() = default;
    // A copy (template cloning) gets its own lifetime and no owner yet.
    Component(const Component& o) : enabled_(o.enabled_), callbackMask_(o.callbackMask_), type_(o.type_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    // Creation step: inside Instantiate (or AddComponent) for an active object,
    // parents before children; for an inactive one, when it is first activated.
    virtual void Awake() {}
    // Just before the first Update or FixedUpdate; never inside Instantiate.
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    // When the component becomes active and enabled in the hierarchy, and when it stops being so.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    // At the end of the frame in which it (or its object) was destroyed, children first.
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionStay(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnAnimationEvent(std::string_view /*name*/, int /*intParameter*/) {}
    // The interface's layout pass, once a frame for the objects under an active canvas,
    // parents before children (rects, grids and sliders place themselves here).
    virtual void OnLayout() {}

    SceneObject& Object() const { return *object_; }
    SceneNode& Node() const;
    engine::Scene& Scene() const;
    bool InScene() const;
    const GameClock& Time() const;
    detail::Life* LifeToken() const { return life_.Token(); }
    // True once destroyed (directly or with its object).
    bool Dead() const { return !life_.Alive(); }
    const TypeInfo* Type() const { return type_; }
    std::string_view TypeName() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Routines owned by this component's object. Stopping one from inside itself is
    // safe (see Routine.h).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Named delayed invocations of this component. The name-only form calls a method
    // the component's type registered with Fields::Method. Time 0 or less runs at the
    // next invocation point, never inside the call.
    void Invoke(const std::string& name, float seconds);
    void Invoke(const std::string& name, float seconds, std::function<void()> action);
    void InvokeRepeating(const std::string& name, float seconds, float repeatRate);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;

private:
    friend class Scene;
    friend class SceneObject;
    friend class TypeRegistry;
    friend class Template;
    friend struct Remap;
    template <class T>
    friend constexpr uint8_t detail::CallbackMaskOf();

    // Prototype bookkeeping for templates.
    const Template* ProtoOwner() const { return protoOwner_; }
    int ProtoIndex() const { return protoIndex_; }

    SceneObject* object_ = nullptr;
    Lifetime life_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool startQueued_ = false;
    uint8_t callbackMask_ = 0;
    uint32_t routineCount_ = 0;
    const TypeInfo* type_ = nullptr;
    const Template* protoOwner_ = nullptr;
    int protoIndex_ = -1;
};

namespace detail {
// Which per-frame callbacks a type overrides, so the scene only calls those.
template <class T>
constexpr uint8_t CallbackMaskOf() {
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= CbUpdate;
    if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= CbFixedUpdate;
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= CbLateUpdate;
    return m;
}
}  // namespace detail

}  // namespace engine

// Components are always used with their objects.
#include "engine/core/SceneObject.h"
