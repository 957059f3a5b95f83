/*
 * Forwards a component's requests to its object and that object's scene, which keeps the routines
 * and timed invocations under this component as owner. Most calls therefore need an owning object;
 * InScene and IsActiveAndEnabled also answer without one. Invocations by name find their method
 * through the type information.
 */
#include "engine/core/Component.h"

#include <stdexcept>

#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

Component::~Component() {
    life_.Kill();
}

SceneNode& Component::Node() const {
    return object_->Node();
}
Scene& Component::Scene() const {
    return object_->OwnerScene();
}
bool Component::InScene() const {
    return object_ && object_->InScene();
}
const GameClock& Component::Time() const {
    return Scene().Time();
}

std::string_view Component::TypeName() const {
    return type_ ? std::string_view(type_->name) : "Component";
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Outside a scene only the flag changes, and copies of the component take it over.
    if (InScene() && !Dead()) Scene().OnComponentEnableChanged(*this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && object_ && object_->ActiveInHierarchy() && !Dead();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return Scene().StartRoutine(*this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle h) {
    Scene().StopRoutine(h);
}
void Component::StopAllRoutines() {
    Scene().StopRoutines(*this);
}

void Component::Invoke(const std::string& name, float seconds) {
    // The name is looked up now, so an unknown one throws at the call and not when the delay ends.
    const std::function<void(Component&)>* method = type_ ? type_->FindMethod(name) : nullptr;
    if (!method) {
        throw std::invalid_argument("Invoke: " + std::string(TypeName()) + " has no method named '" + name +
                                    "'");
    }
    auto fn = *method;
    // The action holds a raw `this`, so it must not run once the component is gone. The 0 is the
    // repeat rate of a single run.
    Scene().Invoke(*this, name, seconds, 0.0f, [this, fn] { fn(*this); });
}

// Here the name needs no registered method; it is only the label that CancelInvoke and IsInvoking
// go by.
void Component::Invoke(const std::string& name, float seconds, std::function<void()> action) {
    Scene().Invoke(*this, name, seconds, 0.0f, std::move(action));
}

void Component::InvokeRepeating(const std::string& name, float seconds, float repeatRate) {
    const std::function<void(Component&)>* method = type_ ? type_->FindMethod(name) : nullptr;
    if (!method) {
        throw std::invalid_argument("InvokeRepeating: " + std::string(TypeName()) + " has no method named '" +
                                    name + "'");
    }
    auto fn = *method;
    Scene().Invoke(*this, name, seconds, repeatRate, [this, fn] { fn(*this); });
}

void Component::CancelInvoke(const std::string& name) {
    Scene().CancelInvoke(*this, &name);
}
void Component::CancelInvoke() {
    Scene().CancelInvoke(*this, nullptr);
}
bool Component::IsInvoking(const std::string& name) const {
    // InScene comes first because Scene() dereferences the owning object, which may be null.
    return InScene() && Scene().IsInvoking(*this, name);
}

}  // namespace engine
