/*
 * Turns a "res:Path" text into the bare path, failing on other JSON and on an empty path.
 */
#include "engine/assets/ResourceFields.h"

namespace engine::detail {

void ReadResourceRef(LoadContext& ctx, JsonView j, std::string& pathOut) {
    if (!j.IsString() || j.String().substr(0, 4) != "res:" || j.String().size() <= 4)
        ctx.Fail("expected a resource reference \"res:Path/To/Resource\"");
    pathOut = std::string(j.String().substr(4));
}

}  // namespace engine::detail
