#pragma once
namespace game {
// Registers every game component type and settings record. Idempotent.
void RegisterGameTypes();
}  // namespace game
