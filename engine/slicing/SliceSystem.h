#pragma once
// The scene's slicing service: the worker that computes cuts off the main thread, the
// queue of cuts waiting to be applied, and the provider of slice ids.
//
// Threading: the worker only ever reads the copies a job owns (a mesh, a plane) and
// writes the job's own results; no scene object, component, resource cache or GPU
// object is touched off the main thread. Results are applied in one fixed place of
// the frame, the Input phase (first in the frame, before the fixed steps), in the
// order the cuts were asked for: a cut asked for in frame N is applied at the start
// of frame N + 1, the main thread waiting for the worker if needed. So a headless run
// with the same seed and input plays the same game however fast the worker is.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/slicing/SliceableObject.h"

namespace engine {

namespace detail {
class SliceWorker;
}

class SliceSystem final : public SceneService {
public:
    explicit SliceSystem(engine::Scene& scene);
    ~SliceSystem() override;

    // A new slice id, never handed out before in this scene (1, 2, 3, ...).
    int NextSliceId() { return ++lastSliceId_; }

    // Queues a cut of `owner`'s object; the result reaches the owner (if it still
    // exists) and then `callback` at the next Input phase.
    void Submit(SliceableObject& owner, SliceData data, SliceCallback callback);
    // Cuts waiting to be applied.
    size_t PendingCount() const { return pending_.size(); }
    // Applies every waiting cut now (the Input phase does this; tests and tools may too).
    void ApplyPending();

    void RunPhase(FramePhase phase, float dt) override;

private:
    struct Pending;
    engine::Scene& scene_;
    int lastSliceId_ = 0;
    std::vector<std::unique_ptr<Pending>> pending_;
    std::unique_ptr<detail::SliceWorker> worker_;  // last member: joined first
};

}  // namespace engine
