/*
 * Frees a life token once its last reference is released.
 */
#include "engine/core/Ref.h"

namespace engine::detail {

void FreeLife(Life* l) { delete l; }

}  // namespace engine::detail
