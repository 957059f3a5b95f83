#pragma once
// The scene's camera service: knows every enabled virtual camera (in the order they
// were enabled) and every brain, and after LateUpdate runs noise time on, moves the
// virtual cameras, then lets each brain show the live one.
#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace engine {

class VirtualCamera;
class CameraBrain;

class CameraSystem final : public SceneService {
public:
    explicit CameraSystem(Scene& scene);
    ~CameraSystem() override;
    CameraSystem(const CameraSystem&) = delete;
    CameraSystem& operator=(const CameraSystem&) = delete;

    void RunPhase(FramePhase phase, float dt) override;

    // Called by the components as they are enabled and disabled.
    void Add(VirtualCamera& camera);
    void Remove(VirtualCamera& camera);
    void Add(CameraBrain& brain);
    void Remove(CameraBrain& brain);

    // The enabled camera with the highest priority; among equals, the one enabled most
    // recently. nullptr when none is enabled.
    VirtualCamera* LiveCamera() const;
    // Enabled cameras, oldest enable first.
    std::vector<VirtualCamera*> Cameras() const;
    // The aspect cameras are framed for: the first enabled brain's.
    float Aspect() const;

private:
    struct Entry {
        Ref<VirtualCamera> camera;
        uint64_t enabledOrder = 0;
    };
    Scene& scene_;
    std::vector<Entry> cameras_;
    std::vector<Ref<CameraBrain>> brains_;
    uint64_t nextOrder_ = 1;
};

}  // namespace engine
