/*
 * Runs mesh cuts one at a time on a background thread. Push queues a job and wakes Loop, which
 * runs it and marks it finished; Wait blocks on that mark, and its mutex also makes the job's
 * results visible to the waiting thread.
 */
#include "engine/slicing/detail/SliceWorker.h"

#include "engine/physics/MeshCollider.h"

namespace engine::detail {

namespace {
std::vector<Vec3> Positions(const Mesh& m) {
    std::vector<Vec3> out;
    out.reserve(m.vertices.size());
    for (const MeshVertex& v : m.vertices) out.push_back(v.position);
    return out;
}
}  // namespace

void SliceJob::Run() {
    cut = CutMesh(*mesh, plane, caps);
    if (cut.cut) {
        negativeHull = MeshCollider::HullPoints(Positions(cut.negative));
        positiveHull = MeshCollider::HullPoints(Positions(cut.positive));
    }
}

void SliceJob::Finish() {
    {
        std::lock_guard lock(mutex_);
        done_ = true;
    }
    doneSignal_.notify_all();
}

void SliceJob::Wait() {
    std::unique_lock lock(mutex_);
    doneSignal_.wait(lock, [this] { return done_; });
}

bool SliceJob::Done() {
    std::lock_guard lock(mutex_);
    return done_;
}

SliceWorker::~SliceWorker() {
    if (thread_.joinable()) {
        thread_.request_stop();
        wake_.notify_all();
        thread_.join();
    }
    // Whatever the thread did not reach runs here, so nobody waits forever.
    for (auto& job : queue_) {
        job->Run();
        job->Finish();
    }
}

void SliceWorker::Push(std::shared_ptr<SliceJob> job) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(job));
    }
    // thread_ is tested outside the lock, so Push calls must not overlap.
    if (!thread_.joinable()) thread_ = std::jthread([this](std::stop_token stop) { Loop(stop); });
    wake_.notify_one();
}

void SliceWorker::Loop(std::stop_token stop) {
    for (;;) {
        std::shared_ptr<SliceJob> job;
        {
            std::unique_lock lock(mutex_);
            // After a stop request this still returns true while jobs remain, so the loop ends
            // only once the queue is empty.
            if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) return;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        // A job that throws (out of memory) still finishes, with no cut.
        try {
            job->Run();
        } catch (...) {
            // Also covers a throw while building the hulls: the cut flag would already be true,
            // and the pieces would be used with a missing hull.
            job->cut = MeshCut{};
        }
        job->Finish();
    }
}

}  // namespace engine::detail
