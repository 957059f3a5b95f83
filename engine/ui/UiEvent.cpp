/*
 * Looks the bound method up by name at each call, so a target that is gone or has no such method
 * raises an exception instead of being passed over silently.
 */
#include "engine/ui/UiEvent.h"

#include <stdexcept>

#include "engine/core/SceneObject.h"
#include "engine/core/TypeRegistry.h"

namespace engine::ui {

void UiCall::Invoke() const {
    SceneObject* o = target.Get();
    if (!o) throw MissingReference("a bound interface call names an object that is gone");
    for (const auto& c : o->Components()) {
        if (c->Dead() || !c->Type()) continue;
        if (const auto* fn = c->Type()->FindMethod(method)) {
            (*fn)(*c);
            return;
        }
    }
    throw std::invalid_argument("no component of '" + o->Name() + "' has a method '" + method + "'");
}

}  // namespace engine::ui
