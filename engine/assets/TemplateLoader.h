#pragma once
// Reads a .prefab.json file into a Template.
//
// A node is {"name", "tag", "active", "position", "rotation" (Euler degrees),
// "scale" (vector or one number), "components": [{"type": ..., fields...}],
// "children": [...]}, or an instance of another template:
// {"template": "res:Prefabs/Entities/Coin", "name"?, "position"?, ...,
//  "overrides": {"Rotate.speed": 2.0, "Child/Path:Type.field": value, "Type.enabled": false},
//  "components": [...more...], "children": [...more...]}.
#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class Resources;
class Template;

std::shared_ptr<Template> LoadTemplateFile(Resources& resources, const std::string& path,
                                           const std::filesystem::path& file);

}  // namespace engine
