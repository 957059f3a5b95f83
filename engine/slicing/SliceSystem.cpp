/*
 * Queues plane cuts and applies their results later in the frame loop. Submit hands a job to a
 * worker created on first need; RunPhase then calls ApplyPending, which waits for each job, lets
 * the manager swap in the pieces and reports to the owner and the callback. The phase hook lives
 * exactly as long as the system.
 */
#include "engine/slicing/SliceSystem.h"

#include "engine/slicing/detail/SliceWorker.h"

namespace engine {

struct SliceSystem::Pending {
    Ref<SliceableObject> owner;
    SliceData data;
    SliceCallback callback;
    std::shared_ptr<detail::SliceJob> job;  // none: nothing to cut, reported as not cut
};

SliceSystem::SliceSystem(engine::Scene& scene) : scene_(scene) {
    scene_.AddPhaseHook(FramePhase::Input, this);
}

SliceSystem::~SliceSystem() {
    scene_.RemovePhaseHook(this);
}

void SliceSystem::Submit(SliceableObject& owner, SliceData data, SliceCallback callback) {
    auto p = std::make_unique<Pending>();
    p->owner = &owner;
    p->data = std::move(data);
    p->callback = std::move(callback);
    const StaticComponentManager* m = p->data.manager.get();
    // A request that fails one of these tests gets no job but is still queued, so its result
    // arrives at the same point as a real cut's.
    if (m && m->CanCut() && p->data.plane.Valid()) {
        p->job = std::make_shared<detail::SliceJob>();
        p->job->mesh = m->SourceMesh();
        p->job->plane = m->LocalPlane();
        p->job->caps = m->Caps();
        if (!worker_) worker_ = std::make_unique<detail::SliceWorker>();
        // The inputs must be complete by now, as the worker may start reading them at once.
        worker_->Push(p->job);
    }
    owner.Object().AddComponent<SliceInProgress>();
    pending_.push_back(std::move(p));
}

void SliceSystem::ApplyPending() {
    // Cuts asked for while these are applied wait for the next frame.
    std::vector<std::unique_ptr<Pending>> batch;
    // Emptied first because a callback may call Submit, and growing the vector being walked would
    // break the loop.
    batch.swap(pending_);
    for (auto& p : batch) {
        if (p->job) p->job->Wait();
        SliceableObject* owner = p->owner.Get();
        if (!owner) continue;  // the object went while it was being cut
        if (auto* marker = owner->GetComponent<SliceInProgress>()) scene_.Destroy(*marker);
        SliceResult result;
        if (p->job && p->data.manager) {
            scene_.SafeCall(*owner, "Slice", [&] { result = p->data.manager->Apply(*p->job); });
        }
        scene_.SafeCall(*owner, "OnSliceFinished", [&] { owner->OnSliceFinished(result); });
        if (p->callback) scene_.SafeCall(*owner, "Slice callback", [&] { p->callback(result); });
    }
}

void SliceSystem::RunPhase(FramePhase phase, float) {
    if (phase == FramePhase::Input && !pending_.empty()) ApplyPending();
}

}  // namespace engine
