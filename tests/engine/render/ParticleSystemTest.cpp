// Particle effects step with the game clock: births by rate and bursts, deaths by
// lifetime, the play / stop / stop-emitting controls, and seeded randomness.
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/platform/EngineTypes.h"
#include "engine/render/ParticleSystem.h"

namespace {

using engine::ParticleSystem;
using engine::Vec3;

// Each test builds one or more Effects, sets up a ParticleSystem, advances the scene in fixed
// steps of 1/60 s and then looks at counts, states or single particles. A system starts playing
// once it is added unless playOnAwake is off, which is why its settings are applied before it
// joins the object. Expected counts follow from frames x FRAME, so changing the step changes them
// too. Randomness comes from the scene seed, which the last test relies on.
constexpr float FRAME = 1.0f / 60.0f;

// A scene with one object to carry the effect. The scene owns the object, so the pointer and the
// references from Add are valid only as long as this Effect lives.
struct Effect {
    engine::Scene scene;
    engine::SceneObject* object;
    explicit Effect(uint64_t seed = 1) : scene(seed) {
        engine::RegisterEngineTypes();
        object = &scene.CreateObject("Effect");
    }
    // Adds the system; `setup` runs before it wakes (as data would set it).
    template <class F>
    ParticleSystem& Add(F&& setup) {
        auto p = std::make_unique<ParticleSystem>();
        setup(*p);
        // The reference is taken before the move leaves the pointer empty; the system itself stays
        // at the same address.
        auto& ref = *p;
        object->AddComponent(std::move(p), nullptr);
        return ref;
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) scene.Frame(FRAME);
    }
};

TEST(ParticleSystem, BirthsByRateAndBurstsWithinTheCap) {
    struct Case {
        const char* what;
        float rate;
        std::vector<engine::ParticleBurst> bursts;
        int max;
        int frames;
        int expected;
    };
    // A burst at 0.5 s falls on frame 30. The cases use 29 frames (0.483 s) and 31 (0.517 s), so
    // rounding at the boundary cannot decide the result.
    const Case cases[] = {
        {"a burst at the start", 0, {{0.0f, 25}}, 200, 1, 25},
        {"a burst later in the cycle", 0, {{0.5f, 10}}, 200, 29, 0},
        {"... once it is due", 0, {{0.5f, 10}}, 200, 31, 10},
        {"thirty a second for a second", 30, {}, 200, 60, 30},
        {"the cap holds", 0, {{0.0f, 500}}, 120, 1, 120},
        {"a looping burst fires every cycle", 0, {{0.0f, 4}}, 200, 150, 12},  // cycles of 1 s: t = 0, 1, 2
    };
    for (const Case& c : cases) {
        Effect e;
        auto& p = e.Add([&](ParticleSystem& s) {
            s.rateOverTime = c.rate;
            s.bursts = c.bursts;
            s.maxParticles = c.max;
            // Ten seconds outlasts the longest run of 2.5 s, so nothing dies and the count equals
            // the births.
            s.startLifetime = {10, 10};
        });
        e.Run(c.frames);
        // A steady rate adds up fractions of a particle per frame and may be one off; bursts must
        // match exactly.
        EXPECT_NEAR(p.ParticleCount(), c.expected, c.rate > 0 ? 1 : 0) << c.what;
    }
}

TEST(ParticleSystem, LifetimeStopAndStopEmitting) {
    Effect e;
    auto& p = e.Add([](ParticleSystem& s) {
        s.rateOverTime = 60;
        s.startLifetime = {0.5f, 0.5f};
        s.looping = true;
    });
    e.Run(60);
    // 60 births a second x 0.5 s of life gives 30 alive once births and deaths balance.
    EXPECT_NEAR(p.ParticleCount(), 30, 2) << "half a second's worth alive at once";
    p.StopEmitting();
    // StopEmitting ends births but leaves the system playing, unlike Stop further down.
    EXPECT_TRUE(p.IsPlaying());
    EXPECT_FALSE(p.IsEmitting());
    int before = p.ParticleCount();
    e.Run(1);
    EXPECT_LE(p.ParticleCount(), before);
    // With the frame before, 41 frames or 0.68 s have passed since the last birth, more than the
    // 0.5 s lifetime.
    e.Run(40);
    EXPECT_EQ(p.ParticleCount(), 0) << "the live ones finish their lives";
    p.Play();
    e.Run(30);
    EXPECT_GT(p.ParticleCount(), 20) << "Play births again";
    p.Stop();
    EXPECT_FALSE(p.IsPlaying());
    EXPECT_TRUE(p.IsAlive()) << "stopped, with particles still flying";
    // Passing true also removes the live particles at once.
    p.Stop(true);
    EXPECT_EQ(p.ParticleCount(), 0);
    EXPECT_FALSE(p.IsAlive());

    // A one-shot effect ends by itself once its particles are gone.
    Effect once;
    auto& q = once.Add([](ParticleSystem& s) {
        s.looping = false;
        s.duration = 0.5f;
        s.rateOverTime = 0;
        s.bursts = {{0.0f, 8}};
        s.startLifetime = {0.3f, 0.3f};
    });
    once.Run(1);
    EXPECT_EQ(q.ParticleCount(), 8);
    // After 61 frames, just over a second, both the 0.5 s duration and the 0.3 s lifetimes are
    // over.
    once.Run(60);
    EXPECT_FALSE(q.IsAlive());
}

TEST(ParticleSystem, ControlsReachChildEffects) {
    Effect e;
    auto& parent = e.Add([](ParticleSystem& s) { s.playOnAwake = false; });
    auto& childObject = e.scene.CreateObject("Sparks", e.object);
    auto& child = childObject.AddComponent<ParticleSystem>();
    // The child is stopped by hand first, so that the parent's Play is what sets it playing again.
    child.Stop();
    parent.Play();
    EXPECT_TRUE(child.IsPlaying());
    parent.StopEmitting();
    EXPECT_FALSE(child.IsEmitting());
    // The first argument is about clearing particles, the second about reaching children.
    parent.Stop(false, false);
    EXPECT_FALSE(parent.IsPlaying());
    EXPECT_TRUE(child.IsPlaying()) << "without children: only this one";
}

TEST(ParticleSystem, MotionGravitySpacesAndCurves) {
    // Falling from rest for one second under full gravity.
    Effect e;
    auto& fall = e.Add([](ParticleSystem& s) {
        s.rateOverTime = 0;
        s.looping = false;
        s.duration = 5;
        s.bursts = {{0.0f, 1}};
        s.startSpeed = {0, 0};
        s.startLifetime = {5, 5};
        s.gravityModifier = 1.0f;
        s.shape = engine::EmitterShape::Point;
        s.sizeOverLifetime = {1.0f, 0.0f};
        s.colorOverLifetime = {engine::Color(1, 1, 1, 1), engine::Color(1, 0, 0, 0)};
    });
    e.Run(60);
    ASSERT_EQ(fall.ParticleCount(), 1);
    const auto& p = fall.Particles()[0];
    // Free fall gives 0.5 x 9.81 x 1 s squared, about 4.9. Stepping frame by frame lands slightly
    // off that, hence the tolerance of 0.1.
    EXPECT_NEAR(p.position.y, -0.5f * 9.81f, 0.1f);
    // Size and colour follow the curves over the five-second life (59 frames in).
    float t = p.age / p.lifetime;
    // Size runs from 1 to 0, so the factor is 1 - t: at 59 frames t is about 0.197 and roughly 0.8
    // of the size is left. Green fades the same way.
    EXPECT_NEAR(fall.SizeOf(p), p.size * (1.0f - t), 1e-5f);
    EXPECT_NEAR(fall.ColorOf(p).g, p.color.g * (1.0f - t), 1e-5f);

    // Local particles ride along with their node; world particles stay where they were born.
    Effect m;
    auto& local = m.Add([](ParticleSystem& s) {
        s.rateOverTime = 0;
        s.bursts = {{0.0f, 3}};
        s.startSpeed = {0, 0};
        s.startLifetime = {5, 5};
        s.shape = engine::EmitterShape::Point;
    });
    auto& worldObject = m.scene.CreateObject("World", m.object);
    // The copy takes over the burst and the zero speed, so only the simulation space differs
    // between the two.
    auto world = std::make_unique<ParticleSystem>(local);
    world->simulationSpace = engine::SimulationSpace::World;
    auto& ws = static_cast<ParticleSystem&>(worldObject.AddComponent(std::move(world), nullptr));
    // This frame lets both bursts fire at the origin before the object moves.
    m.Run(1);
    // The second system's node is a child and moves along too; its particles must still stay at x
    // = 0.
    m.object->Node().SetPosition({5, 0, 0});
    m.Run(1);
    EXPECT_NEAR(local.WorldPositionOf(local.Particles()[0]).x, 5.0f, 1e-4f);
    EXPECT_NEAR(ws.WorldPositionOf(ws.Particles()[0]).x, 0.0f, 1e-4f);
    EXPECT_GT(local.WorldBounds().center.x, 4.9f);
}

TEST(ParticleSystem, TheSceneSeedMakesEffectsRepeatable) {
    auto run = [](uint64_t seed) {
        Effect e(seed);
        auto& p = e.Add([](ParticleSystem& s) {
            s.rateOverTime = 20;
            s.startSpeed = {1, 4};
        });
        e.Run(30);
        // Positions are copied out because the system is gone once the lambda returns.
        std::vector<Vec3> at;
        for (const auto& q : p.Particles()) at.push_back(q.position);
        return at;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
}

}  // namespace
