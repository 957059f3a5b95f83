/*
 * Stores the registered component types and finds them by name or by C++ type. Insert fills both
 * lookup maps and the owning list together, and a lookup that finds nothing returns null.
 */
#include "engine/core/TypeRegistry.h"

namespace engine {

TypeRegistry& Types() {
    // Built on the first call, so registration during static initialization can't run ahead of it.
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Insert(std::unique_ptr<TypeInfo> info) {
    TypeInfo& ref = *info;
    ORB_ASSERT(!byName_.count(ref.name), "two component types registered under one name");
    byName_[ref.name] = &ref;
    byId_[ref.id] = &ref;
    // The maps point at the heap object, which stays put when types_ grows.
    types_.push_back(std::move(info));
    return ref;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index id) const {
    auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
}

std::vector<std::string> TypeRegistry::Names() const {
    std::vector<std::string> out;
    for (const auto& t : types_) out.push_back(t->name);
    return out;
}

}  // namespace engine
