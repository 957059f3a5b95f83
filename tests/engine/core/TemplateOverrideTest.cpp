/*
 * Exercises per-instance overrides of a component's enabled state, on the instance's root and on a
 * child of it. The prefabs are written as JSON to a temporary folder, loaded through a Resources
 * store and instantiated into a test game, so parsing and instantiating are both covered. The
 * failing case stops at the load.
 */
#include <gtest/gtest.h>

#include "Probe.h"
#include "engine/assets/Resources.h"
#include "engine/core/Template.h"
#include "support/TempDir.h"
#include "support/TestGame.h"

// An instance can switch a component of its template off (or on) by override, as a
// component entry's "enabled" does; a bad value still names where it is.
TEST(TemplateOverrides, EnabledSwitchesAComponentOfTheInstance) {
    coretest::RegisterProbe();
    testing_support::TempDir dir{"orbcast-overrides"};
    dir.Write("Prefabs/Lamp.prefab.json", R"({"name": "Lamp", "components": [{"type": "Probe", "label": "lamp"}],
        "children": [{"name": "Bulb", "components": [{"type": "Probe", "enabled": false}]}]})");
    // A key without an object path addresses the instance's root; "Bulb:" before the component
    // name addresses that child. Off flips both settings of Lamp while On, made from the same
    // template, must keep them, so an override that leaked into the shared template would show.
    dir.Write("Prefabs/Room.prefab.json", R"({"name": "Room", "children": [
        {"template": "res:Prefabs/Lamp", "name": "Off", "overrides": {"Probe.enabled": false, "Bulb:Probe.enabled": true}},
        {"template": "res:Prefabs/Lamp", "name": "On"}]})");
    dir.Write("Prefabs/Bad.prefab.json", R"({"children": [
        {"template": "res:Prefabs/Lamp", "overrides": {"Probe.enabled": "no"}}]})");
    engine::Resources res(dir.Path());
    testing_support::TestGame g;
    auto& room = g.Scene().Instantiate(*res.Load<engine::Template>("Prefabs/Room"));
    EXPECT_FALSE(room.Find("Off")->GetComponent<coretest::Probe>()->Enabled());
    EXPECT_TRUE(room.Find("Off/Bulb")->GetComponent<coretest::Probe>()->Enabled());
    EXPECT_TRUE(room.Find("On")->GetComponent<coretest::Probe>()->Enabled());
    EXPECT_FALSE(room.Find("On/Bulb")->GetComponent<coretest::Probe>()->Enabled());
    try {
        res.Load<engine::Template>("Prefabs/Bad");
        FAIL() << "a text is not a switch";
    } catch (const engine::AssetError& e) {
        EXPECT_NE(std::string(e.what()).find("overrides.Probe.enabled: expected true or false"), std::string::npos)
            << e.what();
    }
}
