#pragma once
// GLSL sources of the engine's programs, written once for GL ES 3.0; the device puts
// "#version 300 es" (or "330 core" on desktop GL) in front.
#include "engine/render/RenderQueue.h"

namespace engine::detail {

const char* VertexSource(Program p);
const char* FragmentSource(Program p);
// One triangle over the whole target (the sky's and the edge filter's).
const char* FullScreenVertexSource();
const char* SkyFragmentSource();
// The edge filter drawn over a finished frame: smooths the stair steps of polygon edges
// by blending along them, for targets drawn without multisampling.
const char* EdgeFilterFragmentSource();

}  // namespace engine::detail
