#pragma once
// Builds a GL program from a vertex and a fragment body, each prefixed with the
// context's version header ("#version 300 es ..." or "#version 330 core").
#include <string>

#include "engine/core/Result.h"

namespace engine::detail {

// The version header for the current context's GL (ES 3.0 or desktop 3.3 core).
std::string ShaderHeader();
// The program's id; the error (Unsupported) holds the compile or link log. Nothing leaks.
Result<unsigned> BuildGlProgram(const std::string& header, const char* vertexBody, const char* fragmentBody);

}  // namespace engine::detail
