#pragma once
// Builds a GL program from a vertex and a fragment body, each prefixed with the
// context's version header ("#version 300 es ..." or "#version 330 core").
#include <string>

namespace engine::detail {

// The version header for the current context's GL (ES 3.0 or desktop 3.3 core).
std::string ShaderHeader();
// Returns the program id, or 0 with `error` set (compile or link log); nothing leaks.
unsigned BuildGlProgram(const std::string& header, const char* vertexBody, const char* fragmentBody,
                        std::string& error);

}  // namespace engine::detail
