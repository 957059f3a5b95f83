/*
 * Sets up scenes with static ground, balls and boxes, and records what the physics reports about
 * them. A test builds its objects through the scene helpers, adds the recording component to those
 * that should listen, and then steps; callbacks arriving during the steps append letters and raise
 * counters, which the test reads afterwards. Letters stay in arrival order, so two logs can be
 * compared as plain strings. The stay hooks let a test act from inside a callback.
 */
#pragma once
// Small worlds for the physics tests: a scene stepped one fixed step per frame, and a
// component that writes down every contact and trigger callback it gets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

using engine::Vec3;
constexpr float STEP = 0.02f;

// Writes callbacks as letters: E S X for contacts, e s x for triggers.
class Callbacks final : public engine::Component {
public:
    std::string seen;
    int enters = 0, stays = 0, exits = 0;
    int triggerEnters = 0, triggerStays = 0, triggerExits = 0;
    std::vector<engine::ContactPoint> firstContacts;
    // Overwritten by every callback, exits included, so after a run it names the latest partner.
    // It may outlive the collider; then compare it, but do not dereference it.
    engine::Collider* lastOther = nullptr;
    engine::Rigidbody* lastOtherBody = nullptr;
    engine::Collider* lastThis = nullptr;
    Vec3 firstRelativeVelocity{0.0f};
    std::function<void(const engine::Collision&)> onStay;
    std::function<void(engine::Collider&)> onTriggerStay;
    std::string* alsoTo = nullptr;  // outlives the component when its object is destroyed

    void OnCollisionEnter(const engine::Collision& c) override {
        if (enters++ == 0) {
            // Copied, and only on the first enter, so later bounces do not replace the values of
            // the first impact.
            firstContacts.assign(c.contacts.begin(), c.contacts.end());
            firstRelativeVelocity = c.relativeVelocity;
        }
        Note('E', c);
    }
    void OnCollisionStay(const engine::Collision& c) override {
        ++stays;
        Note('S', c);
        // Runs after the letter is written, so a handler that ends the contact still leaves its
        // stay in the log.
        if (onStay) onStay(c);
    }
    void OnCollisionExit(const engine::Collision& c) override {
        ++exits;
        Note('X', c);
    }
    void OnTriggerEnter(engine::Collider& other) override {
        ++triggerEnters;
        Letter('e');
        lastOther = &other;
    }
    void OnTriggerStay(engine::Collider& other) override {
        ++triggerStays;
        Letter('s');
        lastOther = &other;
        if (onTriggerStay) onTriggerStay(other);
    }
    void OnTriggerExit(engine::Collider& other) override {
        ++triggerExits;
        Letter('x');
        lastOther = &other;
    }

private:
    void Letter(char letter) {
        seen += letter;
        if (alsoTo) *alsoTo += letter;
    }
    void Note(char letter, const engine::Collision& c) {
        Letter(letter);
        lastOther = c.collider;
        lastOtherBody = c.rigidbody;
        lastThis = c.thisCollider;
    }
};

class PhysicsScene {
public:
    engine::Scene scene;
    engine::PhysicsWorld& world = scene.Physics();

    // One fixed step per call.
    void Step(int steps = 1) {
        for (int i = 0; i < steps; ++i) scene.Frame(STEP);
    }
    // Adding 0.5 rounds to the nearest step; plain truncation could lose a step when the division
    // lands just under a whole number.
    void Seconds(float seconds) { Step(int(seconds / STEP + 0.5f)); }

    // A static box whose top face is at `top`.
    engine::SceneObject& Ground(float top = 0.0f, Vec3 size = {40, 1, 40}, std::string name = "Ground") {
        auto& o = scene.CreateObject(std::move(name));
        // The position is the box centre, half a height below the top: top 0 and height 1 give y =
        // -0.5.
        o.Node().SetPosition({0, top - size.y * 0.5f, 0});
        o.AddComponent<engine::BoxCollider>().SetSize(size);
        return o;
    }
    engine::SceneObject& Ball(Vec3 at, float radius = 0.5f, float mass = 1.0f, std::string name = "Ball") {
        auto& o = scene.CreateObject(std::move(name));
        o.Node().SetPosition(at);
        o.AddComponent<engine::SphereCollider>().SetRadius(radius);
        o.AddComponent<engine::Rigidbody>().SetMass(mass);
        return o;
    }
    engine::SceneObject& Box(Vec3 at, Vec3 size = {1, 1, 1}, float mass = 1.0f, std::string name = "Box") {
        auto& o = scene.CreateObject(std::move(name));
        o.Node().SetPosition(at);
        o.AddComponent<engine::BoxCollider>().SetSize(size);
        o.AddComponent<engine::Rigidbody>().SetMass(mass);
        return o;
    }
};

// The object must have a Rigidbody, since the pointer is dereferenced unchecked.
inline engine::Rigidbody& BodyOf(engine::SceneObject& o) {
    return *o.GetComponent<engine::Rigidbody>();
}

}  // namespace physics_test
