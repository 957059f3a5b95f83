/*
 * Moves short-lived particles and hands them to the render queue as transparent quads. Update runs
 * Simulate, which ages and moves the living and then births newcomers through Emit and Birth, from
 * a steady rate and from bursts. Collect later reads the same vector, sorts it by depth and adds
 * one instance per particle. Positions and velocities are kept in the simulation space, so bounds
 * and drawing convert local ones with the node's matrix. A death swaps the last particle into the
 * gap, so particles_ is in no useful order and Collect rebuilds the drawing order each time.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/RenderWorld.h"

namespace engine {

namespace {
constexpr float GRAVITY = 9.81f;

// Piecewise-linear value of evenly spaced keys at t in [0, 1].
template <class V, class L>
V Curve(const std::vector<V>& keys, float t, V one, L lerp) {
    // Without keys the multiplier is `one`, so a particle keeps its start size or colour.
    if (keys.empty()) return one;
    if (keys.size() == 1) return keys[0];
    float x = Clamp01(t) * float(keys.size() - 1);
    // With three keys, t = 0.75 gives x = 1.5, so key 1 and key 2 are mixed half and half. At t =
    // 1, x is 2 and the clamp to index 1 yields the last key without reading past the end.
    size_t i = std::min(size_t(x), keys.size() - 2);
    return lerp(keys[i], keys[i + 1], x - float(i));
}

// Occurrences of a burst at time b (+ k * period, k >= 0) before time t.
double OccurrencesBefore(double b, double t, double period, bool repeat) {
    // An occurrence exactly at t is not counted yet; it belongs to the step that starts there.
    // With b = 0.5 and period 2, t = 2.5 gives ceil(1) = 1 and t = 4.6 gives ceil(2.05) = 3 (at
    // 0.5, 2.5 and 4.5).
    if (t <= b) return 0.0;
    if (!repeat || period <= 0.0) return 1.0;
    return std::ceil((t - b) / period);
}
}  // namespace

// With children, this system is reached through its own object's component list, as are other
// particle systems on that object. The lambda takes itself as a parameter because it cannot name
// itself to recurse.
template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& fn) {
    if (!withChildren) {
        fn(*this);
        return;
    }
    // Walked in place: stopping a sphere's sparks mid-fight allocates nothing.
    auto walk = [&fn](auto& self, SceneObject& o) -> void {
        for (const auto& c : o.Components()) {
            if (c->Dead()) continue;
            if (auto* p = dynamic_cast<ParticleSystem*>(c.get())) fn(*p);
        }
        for (SceneNode* child : o.Node().Children()) self(self, child->Object());
    };
    walk(walk, Object());
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& p) {
        // A system that is already playing keeps its clock and carry, so calling Play after
        // StopEmitting resumes the same run. Live particles stay in either case.
        if (!p.playing_) {
            p.time_ = 0.0;
            p.emitCarry_ = 0.0;
        }
        p.playing_ = true;
        p.emitting_ = true;
    });
}

void ParticleSystem::Stop(bool clear, bool withChildren) {
    ForSelfAndChildren(withChildren, [clear](ParticleSystem& p) {
        // Particles that are not cleared still finish, because Simulate moves and ages them before
        // it looks at playing_.
        p.playing_ = false;
        p.emitting_ = false;
        if (clear) p.particles_.clear();
    });
}

void ParticleSystem::StopEmitting(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& p) { p.emitting_ = false; });
}

void ParticleSystem::Clear() {
    particles_.clear();
}

float ParticleSystem::PlaybackTime() const {
    if (duration <= 0.0f) return 0.0f;
    // time_ runs on unwrapped, so a looping effect of duration 1 at time_ 2.3 reports about 0.3,
    // while a one-shot stays at 1.
    return looping ? float(std::fmod(time_, double(duration))) : float(std::min(time_, double(duration)));
}

void ParticleSystem::Awake() {
    // A negative limit would turn into a huge size_t, hence the floor at zero. Birth stops at
    // maxParticles, so the vector does not grow past this unless the limit is raised later.
    particles_.reserve(size_t(std::max(0, maxParticles)));
    if (playOnAwake) Play(false);
}

void ParticleSystem::Update() {
    Simulate(Time().deltaTime);
}

void ParticleSystem::Birth() {
    // At the limit a birth is dropped, not postponed, and takes nothing from the random generator.
    if (int(particles_.size()) >= maxParticles) return;
    // The generator is shared with the scene, so adding, removing or reordering a draw below
    // changes the values its later users get in a seeded run.
    RandomGenerator& rng = Scene().Random();
    Particle p;
    Vec3 dir(0, 1, 0);
    Vec3 pos(0.0f);
    switch (shape) {
        case EmitterShape::Point:
            dir = rng.OnUnitSphere();
            break;
        case EmitterShape::Sphere:
            dir = rng.OnUnitSphere();
            // Volume grows with the cube of the radius, so the cube root spreads births evenly
            // instead of crowding the centre: a draw of 0.125 lands at half the radius.
            pos = dir * shapeRadius * std::cbrt(rng.Value());
            break;
        case EmitterShape::Hemisphere:
            dir = rng.OnUnitSphere();
            dir.y = std::fabs(dir.y);
            pos = dir * shapeRadius * std::cbrt(rng.Value());
            break;
        case EmitterShape::Cone: {
            float a = rng.Range(0.0f, 2.0f * PI);
            // spread is the sine of the angle away from +Y, and the square root keeps directions
            // from bunching around the axis. For 25 degrees and a draw of 0.25 it is 0.423 * 0.5 =
            // 0.211, about 12 degrees.
            float spread = std::sin(shapeAngle * DEG2RAD) * std::sqrt(rng.Value());
            dir = glm::normalize(Vec3(std::cos(a) * spread, std::sqrt(std::max(0.0f, 1.0f - spread * spread)),
                                      std::sin(a) * spread));
            Vec2 d = rng.InsideUnitCircle() * shapeRadius;
            pos = Vec3(d.x, 0.0f, d.y);
            break;
        }
        case EmitterShape::Circle: {
            float a = rng.Range(0.0f, 2.0f * PI);
            dir = Vec3(std::cos(a), 0.0f, std::sin(a));
            // Area grows with the square of the radius, so a disc takes the square root: a draw of
            // 0.25 lands at half the radius.
            pos = dir * shapeRadius * std::sqrt(rng.Value());
            break;
        }
        case EmitterShape::Box:
            pos = Vec3(rng.Range(-0.5f, 0.5f), rng.Range(-0.5f, 0.5f), rng.Range(-0.5f, 0.5f)) * shapeBox;
            dir = Vec3(0, 1, 0);
            break;
    }
    float speed = rng.Range(startSpeed.x, startSpeed.y);
    p.velocity = dir * speed;
    p.position = pos;
    if (simulationSpace == SimulationSpace::World) {
        const SceneNode& n = Node();
        // Converted once, at birth, so later moves of the node do not drag the particle along.
        p.position = n.TransformPoint(pos);
        p.velocity = n.TransformDirection(p.velocity);
    }
    // The floor keeps age / lifetime finite in SizeOf and ColorOf.
    p.lifetime = std::max(1e-3f, rng.Range(startLifetime.x, startLifetime.y));
    p.size = rng.Range(startSize.x, startSize.y);
    p.rotation = rng.Range(startRotation.x, startRotation.y) * DEG2RAD;
    p.spin = rng.Range(rotationSpeed.x, rotationSpeed.y) * DEG2RAD;
    p.color = Color::Lerp(startColor, startColorAlt, rng.Value());
    particles_.push_back(p);
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) Birth();
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age and move the living first, so newborns start this frame at their birth point.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last particle fills the gap and i stays put, so the moved one is aged in this
            // same pass.
            particles_[i] = particles_.back();
            particles_.pop_back();
            continue;
        }
        p.velocity.y -= gravityModifier * GRAVITY * dt;
        // Drag 2 with dt 0.1 keeps 0.8 of the velocity. From dt 0.5 on the factor is zero, so a
        // long step halts the particle instead of reversing it.
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.rotation += p.spin * dt;
        ++i;
    }
    if (!playing_) return;
    const double t0 = time_, t1 = time_ + double(dt);
    const double d = double(std::max(duration, 1e-3f));
    if (emitting_) {
        // A one-shot emits just for the part of the step inside its duration.
        double emitEnd = looping ? t1 : std::min(t1, d);
        if (emitEnd > t0 && rateOverTime > 0.0f) {
            emitCarry_ += double(rateOverTime) * (emitEnd - t0);
            // The fraction waits for later steps, so low rates still emit: rate 10 with dt 0.04
            // carries 0.4, then 0.8, then reaches 1.2, births one and keeps 0.2.
            int n = int(emitCarry_);
            emitCarry_ -= n;
            Emit(n);
        }
        for (const ParticleBurst& b : bursts) {
            if (!looping && b.time >= d) continue;
            // The difference counts the occurrences from t0 up to but not including t1, so none is
            // missed or repeated across steps. A burst at 0 with duration 1, stepped from 0.9 to
            // 2.1, gives 3 - 1 = 2 (at 1 and 2).
            double times =
                OccurrencesBefore(b.time, t1, d, looping) - OccurrencesBefore(b.time, t0, d, looping);
            for (int k = 0; k < int(times); ++k) Emit(b.count);
        }
    }
    time_ = t1;
    if (!looping && time_ >= d) {
        emitting_ = false;
        // A finished one-shot counts as playing until its last particle has died.
        if (particles_.empty()) playing_ = false;
    }
}

float ParticleSystem::SizeOf(const Particle& p) const {
    return p.size * Curve(sizeOverLifetime, p.age / p.lifetime, 1.0f,
                          [](float a, float b, float t) { return a + (b - a) * t; });
}

Color ParticleSystem::ColorOf(const Particle& p) const {
    Color c = Curve(colorOverLifetime, p.age / p.lifetime, Color(1, 1, 1, 1), Color::Lerp);
    return {p.color.r * c.r, p.color.g * c.g, p.color.b * c.b, p.color.a * c.a};
}

Vec3 ParticleSystem::WorldPositionOf(const Particle& p) const {
    return simulationSpace == SimulationSpace::World ? p.position : Node().TransformPoint(p.position);
}

Bounds ParticleSystem::WorldBounds() const {
    if (particles_.empty()) return {Node().Position(), Vec3(0.0f)};
    const bool local = simulationSpace == SimulationSpace::Local;
    const Mat4& m = Node().LocalToWorld();
    // The longest axis of the matrix sets the size, so a stretched node scales its particles by
    // its largest stretch.
    float scale =
        local ? std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))}) : 1.0f;
    Vec3 mn(0.0f), mx(0.0f);
    float maxSize = 0.0f;
    for (size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        Vec3 w = local ? Vec3(m * Vec4(p.position, 1.0f)) : p.position;
        // The first particle seeds both corners; starting from zero would pull the world origin
        // into the box.
        mn = i ? glm::min(mn, w) : w;
        mx = i ? glm::max(mx, w) : w;
        maxSize = std::max(maxSize, SizeOf(p) * scale);
    }
    Bounds b = Bounds::FromMinMax(mn, mx);
    b.extents += Vec3(maxSize * 0.5f);
    return b;
}

void ParticleSystem::Collect(RenderQueue& q) {
    if (particles_.empty()) return;
    const Material& m = DrawnMaterial(0);
    const Mesh& quad = RenderWorld::QuadMesh();
    const bool local = simulationSpace == SimulationSpace::Local;
    const Mat4& world = Node().LocalToWorld();
    float scale = local ? std::max({glm::length(Vec3(world[0])), glm::length(Vec3(world[1])),
                                    glm::length(Vec3(world[2]))})
                        : 1.0f;
    DrawItem it;
    it.pass = Pass::Transparent;
    it.program = Program::Particle;
    it.blend = (m.Shader() == ShaderKind::ParticleAdditive || m.Shader() == ShaderKind::Additive)
                   ? Blend::Additive
                   : Blend::Alpha;
    it.cull = Cull::None;
    it.queue = m.renderQueue;
    it.order = sortingOrder;
    it.mesh = &quad;
    it.indexCount = uint32_t(quad.indices.size());
    it.texture = m.texture.get();
    // The particles share this one item and its depth, so RenderQueue::Build finds them equal,
    // falls back to the order they were added in and can merge them into one batch.
    it.depth = q.DepthOf(WorldBounds().center);
    const MaterialBlock& block = m.Block();
    // Far to near within the effect, so soft particles blend in order.
    order_.resize(particles_.size());
    // These scratch vectors are members, so their capacity is reused from frame to frame.
    worldPositions_.resize(particles_.size());
    depths_.resize(particles_.size());
    for (uint32_t i = 0; i < order_.size(); ++i) {
        order_[i] = i;
        const Vec3& lp = particles_[i].position;
        worldPositions_[i] = local ? Vec3(world * Vec4(lp, 1.0f)) : lp;
        depths_[i] = q.DepthOf(worldPositions_[i]);
    }
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) { return depths_[a] > depths_[b]; });
    for (uint32_t i : order_) {
        const Particle& p = particles_[i];
        InstanceData inst;
        Vec3 w = worldPositions_[i];
        inst.model = Mat4(0.0f);
        // This is not a transform: column 0 carries the world size and the rotation in radians,
        // column 3 the centre.
        inst.model[0] = Vec4(SizeOf(p) * scale, p.rotation, 0, 0);
        inst.model[3] = Vec4(w, 1.0f);
        Color c = ColorOf(p);
        inst.block = block;
        inst.block.color0 = block.color0 * c.ToVec4();
        q.Add(it, inst);
    }
}

}  // namespace engine
