#pragma once
// Particle effects: sparkles, puffs, confetti, glowing orbs. Particles are born at a
// steady rate and in bursts at set times of each cycle, live for their lifetime, fly
// at their start speed, fall by gravity and slow by drag, and change size and colour
// over their life. In local space they move with the node (and swell with its scale);
// in world space they stay where they were born. Randomness comes from the scene's
// seeded generator, so a headless run is repeatable.
//
// Play starts a new cycle (also of child systems); Stop ends it and lets the live
// particles finish (Stop(true) removes them too); StopEmitting keeps the system
// playing but births no more particles until the next Play.
#include <vector>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

namespace engine {

enum class SimulationSpace : int { Local = 0, World = 1 };
enum class EmitterShape : int { Point = 0, Sphere = 1, Hemisphere = 2, Cone = 3, Circle = 4, Box = 5 };

struct ParticleBurst {
    float time = 0.0f;  // seconds into the cycle
    int count = 10;
    static void Reflect(Fields<ParticleBurst>& f) {
        f.Add("time", &ParticleBurst::time).Add("count", &ParticleBurst::count);
    }
};

class ParticleSystem final : public Renderer {
public:
    ParticleSystem() { receiveShadows = false; }

    float duration = 1.0f;  // seconds of one cycle
    bool looping = true;
    bool playOnAwake = true;
    int maxParticles = 200;
    float rateOverTime = 10.0f;  // particles per second
    std::vector<ParticleBurst> bursts;
    Vec2 startLifetime{1.0f, 1.0f};  // seconds, random between the two
    Vec2 startSpeed{1.0f, 1.0f};     // units per second
    Vec2 startSize{0.2f, 0.2f};      // world units
    Vec2 startRotation{0.0f, 0.0f};  // degrees
    Vec2 rotationSpeed{0.0f, 0.0f};  // degrees per second
    Color startColor{1, 1, 1, 1};
    Color startColorAlt{1, 1, 1, 1};       // each particle's colour is a random mix of the two
    std::vector<float> sizeOverLifetime;   // multipliers, evenly spaced over the life
    std::vector<Color> colorOverLifetime;  // multipliers, evenly spaced over the life
    float gravityModifier = 0.0f;          // 1: falls at 9.81 units/s^2
    float drag = 0.0f;                     // velocity scaled by max(0, 1 - drag dt) each step
    SimulationSpace simulationSpace = SimulationSpace::Local;
    EmitterShape shape = EmitterShape::Sphere;
    float shapeRadius = 0.1f;
    float shapeAngle = 25.0f;  // cone half-angle, degrees, around +Y
    Vec3 shapeBox{1.0f};

    static void Reflect(Fields<ParticleSystem>& f) {
        f.Inherit<Renderer>();
        f.Add("duration", &ParticleSystem::duration)
            .Add("looping", &ParticleSystem::looping)
            .Add("playOnAwake", &ParticleSystem::playOnAwake)
            .Add("maxParticles", &ParticleSystem::maxParticles)
            .Add("rateOverTime", &ParticleSystem::rateOverTime)
            .Add("bursts", &ParticleSystem::bursts)
            .Add("startLifetime", &ParticleSystem::startLifetime)
            .Add("startSpeed", &ParticleSystem::startSpeed)
            .Add("startSize", &ParticleSystem::startSize)
            .Add("startRotation", &ParticleSystem::startRotation)
            .Add("rotationSpeed", &ParticleSystem::rotationSpeed)
            .Add("startColor", &ParticleSystem::startColor)
            .Add("startColorAlt", &ParticleSystem::startColorAlt)
            .Add("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
            .Add("colorOverLifetime", &ParticleSystem::colorOverLifetime)
            .Add("gravityModifier", &ParticleSystem::gravityModifier)
            .Add("drag", &ParticleSystem::drag)
            .Add("simulationSpace", &ParticleSystem::simulationSpace)
            .Add("shape", &ParticleSystem::shape)
            .Add("shapeRadius", &ParticleSystem::shapeRadius)
            .Add("shapeAngle", &ParticleSystem::shapeAngle)
            .Add("shapeBox", &ParticleSystem::shapeBox);
    }

    void Play(bool withChildren = true);
    void Stop(bool clear = false, bool withChildren = true);
    void StopEmitting(bool withChildren = true);
    void Clear();
    // Births `count` particles now (even when stopped).
    void Emit(int count);

    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return playing_ && emitting_; }
    // Playing, or with particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int ParticleCount() const { return int(particles_.size()); }
    // Seconds into the current cycle.
    float PlaybackTime() const;

    // Advances the effect by `dt` seconds (the scene does this every frame).
    void Simulate(float dt);

    struct Particle {
        Vec3 position{0.0f};  // in the simulation space
        Vec3 velocity{0.0f};
        float age = 0.0f, lifetime = 1.0f;
        float size = 0.1f;
        float rotation = 0.0f, spin = 0.0f;  // radians, radians per second
        Color color;
    };
    const std::vector<Particle>& Particles() const { return particles_; }
    // A particle's size and colour now (start values times the curves).
    float SizeOf(const Particle& p) const;
    Color ColorOf(const Particle& p) const;
    Vec3 WorldPositionOf(const Particle& p) const;

    void Awake() override;
    void Update() override;
    Bounds WorldBounds() const override;
    void Collect(RenderQueue& queue) override;

protected:
    ShaderKind DefaultShader() const override { return ShaderKind::Particle; }

private:
    template <class F>
    void ForSelfAndChildren(bool withChildren, F&& fn);
    void Birth();

    std::vector<Particle> particles_;
    std::vector<uint32_t> order_;  // drawing order, far to near
    std::vector<Vec3> worldPositions_;
    std::vector<float> depths_;
    double time_ = 0.0;  // since Play, unwrapped
    double emitCarry_ = 0.0;
    bool playing_ = false;
    bool emitting_ = false;
};

}  // namespace engine

ORB_ENUM_NAMES(engine::SimulationSpace, {"Local", engine::SimulationSpace::Local},
               {"World", engine::SimulationSpace::World});
ORB_ENUM_NAMES(engine::EmitterShape, {"Point", engine::EmitterShape::Point},
               {"Sphere", engine::EmitterShape::Sphere}, {"Hemisphere", engine::EmitterShape::Hemisphere},
               {"Cone", engine::EmitterShape::Cone}, {"Circle", engine::EmitterShape::Circle},
               {"Box", engine::EmitterShape::Box});
