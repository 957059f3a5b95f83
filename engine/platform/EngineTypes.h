#pragma once
namespace engine {
// Registers every engine component type with the type registry. Idempotent.
void RegisterEngineTypes();
}  // namespace engine
