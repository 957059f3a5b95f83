/*
 * Feeds one running FNV-1a accumulator with the scene's objects in order, each object's live rigid
 * bodies following its name and position, and formats the result as fixed-width hex.
 */
#include "app/WorldHash.h"

#include <bit>
#include <cstdio>

#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"

namespace app {

void Fnv1a64::F32(float v) {
    U32(std::bit_cast<uint32_t>(v));
}

uint64_t WorldHash(const engine::Scene& scene) {
    Fnv1a64 h;
    std::vector<const engine::Rigidbody*> bodies;
    for (const auto& object : scene.Objects()) {
        if (object->Destroyed()) continue;
        // Hashing the length first marks where the name ends and the position bytes begin.
        h.U32(uint32_t(object->Name().size()));
        h.Bytes(object->Name());
        const engine::Vec3 p = object->Node().Position();
        h.F32(p.x);
        h.F32(p.y);
        h.F32(p.z);
        // The body count is hashed ahead of the bodies, so they are gathered first. Clearing one
        // shared vector keeps its capacity between objects.
        bodies.clear();
        for (const auto& c : object->Components())
            if (const auto* body = dynamic_cast<const engine::Rigidbody*>(c.get()); body && !body->Dead())
                bodies.push_back(body);
        h.U32(uint32_t(bodies.size()));
        for (const engine::Rigidbody* body : bodies) {
            const engine::Vec3 position = body->Position(), velocity = body->Velocity(),
                               angular = body->AngularVelocity();
            const engine::Quat rotation = body->Rotation();
            for (float f : {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z,
                            rotation.w, velocity.x, velocity.y, velocity.z, angular.x, angular.y, angular.z})
                h.F32(f);
        }
    }
    return h.Value();
}

std::string HashText(uint64_t hash) {
    // Sixteen digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

}  // namespace app
