/*
 * Turns component callbacks into "label:callback" lines in one journal, so a test can compare the
 * order of events across several objects.
 */
#pragma once
// A component that writes every callback it receives into a shared journal.
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"

namespace coretest {

// A static inside an inline function is one object for the whole program, so every test file that
// includes this header shares it.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Probe : public engine::Component {
public:
    // Stands in entries written before a label is given, such as Awake inside AddComponent.
    std::string label = "?";
    void Awake() override { Note("Awake"); }
    void Start() override { Note("Start"); }
    void Update() override { Note("Update"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
    void Note(const char* what) { Journal().push_back(label + ":" + what); }
    static void Reflect(engine::Fields<Probe>& f) { f.Add("label", &Probe::label); }
};

inline void RegisterProbe() { engine::Types().Register<Probe>("Probe"); }

}  // namespace coretest
