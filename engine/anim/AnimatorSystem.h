#pragma once
// The scene's animators: every enabled Animator, advanced once a frame in the
// animator phase (after the tweens, before LateUpdate), in the order they were enabled.
#include <cstddef>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

class Animator;

class AnimatorSystem final : public SceneService {
public:
    explicit AnimatorSystem(Scene& scene);
    ~AnimatorSystem() override;
    AnimatorSystem(const AnimatorSystem&) = delete;
    AnimatorSystem& operator=(const AnimatorSystem&) = delete;

    // Called by Animator when it becomes active and enabled, and when it stops being so.
    void Add(Animator& animator);
    void Remove(Animator& animator);
    size_t Count() const;

    void RunPhase(FramePhase phase, float dt) override;

private:
    Scene& scene_;
    std::vector<Animator*> animators_;  // null slots are removals made while advancing
    bool advancing_ = false;
    bool hasHoles_ = false;
};

}  // namespace engine
