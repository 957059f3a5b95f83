/*
 * Describes component types so that code holding only a Component can create, clone and rewire it
 * without knowing its class. Register builds a TypeInfo from the static type T, capturing T in
 * small lambdas, and Insert stores it. Templates then call clone and fields through a component's
 * type_ pointer.
 */
#pragma once
// Component types by the names the data uses. Each type registers once, at start-up,
// with its reflected fields and its named methods.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Fields.h"

namespace engine {

struct TypeInfo {
    std::string name;
    std::type_index id = typeid(void);
    // Left empty for a type without a default constructor, so test it before calling; an empty
    // std::function throws.
    std::function<std::unique_ptr<Component>()> create;
    std::function<std::unique_ptr<Component>(const Component&)> clone;
    FieldSet fields;
    std::vector<std::pair<std::string, std::function<void(Component&)>>> methods;
    uint8_t callbackMask = 0;
    // The result points into methods, so adding a method later may invalidate it.
    const std::function<void(Component&)>* FindMethod(std::string_view n) const {
        for (const auto& [k, fn] : methods)
            if (k == n) return &fn;
        return nullptr;
    }
};

class TypeRegistry {
public:
    template <class T>
    TypeInfo& Register(std::string name);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index id) const;
    std::vector<std::string> Names() const;

private:
    TypeInfo& Insert(std::unique_ptr<TypeInfo> info);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byId_;
};

// The process-wide registry of component types (filled at start-up, read-only after).
TypeRegistry& Types();

template <class T>
TypeInfo& TypeRegistry::Register(std::string name) {
    // Registering the same T again returns the first entry and ignores the new name.
    if (const TypeInfo* existing = Find(std::type_index(typeid(T)))) return const_cast<TypeInfo&>(*existing);
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->id = typeid(T);
    info->callbackMask = detail::CallbackMaskOf<T>();
    if constexpr (std::is_default_constructible_v<T>) {
        info->create = [] { return std::unique_ptr<Component>(new T()); };
    }
    // The cast is unchecked: the argument must really be a T, which holds when clone is reached
    // through the component's own type_.
    info->clone = [](const Component& c) {
        return std::unique_ptr<Component>(new T(static_cast<const T&>(c)));
    };
    // Reflect is optional; a type without it registers with no fields or methods.
    if constexpr (requires(Fields<T> & f) { T::Reflect(f); }) {
        Fields<T> f(info->fields, &info->methods);
        T::Reflect(f);
    }
    return Insert(std::move(info));
}

}  // namespace engine
