#pragma once
// The slicing worker: one background thread taking cut jobs in order. A job owns
// copies of everything it reads (the mesh, the plane) and everything it writes (the
// pieces); the main thread reads the results only after Wait returns.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/slicing/MeshSlicer.h"

namespace engine::detail {

struct SliceJob {
    // In: set before the job is queued, never changed afterwards.
    std::shared_ptr<const Mesh> mesh;
    SlicePlane plane;  // in the mesh's own space
    CapPlacement caps = CapPlacement::OwnSubMesh;
    // Out: valid once Wait returned.
    MeshCut cut;
    std::vector<Vec3> negativeHull, positiveHull;

    void Run();
    // Blocks until the worker has run the job.
    void Wait();
    bool Done();

private:
    friend class SliceWorker;
    void Finish();
    std::mutex mutex_;
    std::condition_variable doneSignal_;
    bool done_ = false;
};

class SliceWorker {
public:
    SliceWorker() = default;
    SliceWorker(const SliceWorker&) = delete;
    SliceWorker& operator=(const SliceWorker&) = delete;
    // Asks the thread to stop and joins it; jobs still queued are run first, so a
    // waiting caller never hangs.
    ~SliceWorker();

    void Push(std::shared_ptr<SliceJob> job);

private:
    void Loop(std::stop_token stop);
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::deque<std::shared_ptr<SliceJob>> queue_;
    std::jthread thread_;  // last: started on the first job, stopped and joined first
};

}  // namespace engine::detail
