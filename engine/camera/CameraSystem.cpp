/*
 * Holds the scene's lists of cameras and brains and drives both from one hook on the Cameras
 * phase, registered for the system's lifetime. Cameras update before brains, so a brain picks and
 * blends poses already brought up to date in the same frame.
 */
#include "engine/camera/CameraSystem.h"

#include <algorithm>

#include "engine/camera/CameraBrain.h"
#include "engine/camera/CameraNoise.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/render/Camera.h"

namespace engine {

CameraSystem& Scene::Cameras() {
    return Service<CameraSystem>();
}

CameraSystem::CameraSystem(Scene& scene) : scene_(scene) {
    scene_.AddPhaseHook(FramePhase::Cameras, this);
}

CameraSystem::~CameraSystem() {
    scene_.RemovePhaseHook(this);
}

void CameraSystem::Add(VirtualCamera& camera) {
    // Removing first keeps one entry per camera and moves one added again to the end of the list,
    // where it wins ties.
    Remove(camera);
    cameras_.push_back({Ref<VirtualCamera>(camera), nextOrder_++});
}

void CameraSystem::Remove(VirtualCamera& camera) {
    std::erase_if(cameras_, [&](const Entry& e) { return e.camera.Raw() == &camera; });
}

void CameraSystem::Add(CameraBrain& brain) {
    Remove(brain);
    brains_.emplace_back(brain);
}

void CameraSystem::Remove(CameraBrain& brain) {
    std::erase_if(brains_, [&](const Ref<CameraBrain>& b) { return b.Raw() == &brain; });
}

VirtualCamera* CameraSystem::LiveCamera() const {
    VirtualCamera* best = nullptr;
    // Entries are in enable order, so a later equal priority wins with >=.
    for (const Entry& e : cameras_) {
        VirtualCamera* c = e.camera.Get();
        // With priorities 10, 20, 20 in list order, the third entry wins. The !best test admits
        // the first camera found whatever its priority, so negative ones can go live too.
        if (c && (!best || c->priority >= best->priority)) best = c;
    }
    return best;
}

std::vector<VirtualCamera*> CameraSystem::Cameras() const {
    std::vector<VirtualCamera*> out;
    for (const Entry& e : cameras_)
        if (VirtualCamera* c = e.camera.Get()) out.push_back(c);
    return out;
}

float CameraSystem::Aspect() const {
    for (const auto& b : brains_)
        if (CameraBrain* brain = b.Get()) {
            // The lens the brain drives knows the real shape of the screen.
            if (auto* camera = brain->GetComponent<Camera>()) return camera->Aspect();
            return brain->aspect;
        }
    return 720.0f / 1280.0f;
}

void CameraSystem::RunPhase(FramePhase phase, float dt) {
    if (phase != FramePhase::Cameras) return;
    // Taken once, so every camera in this pass is framed for the same shape.
    const float aspect = Aspect();
    // By index: a camera's update may not add or remove cameras, but stay safe if it does.
    for (size_t i = 0; i < cameras_.size(); ++i) {
        VirtualCamera* c = cameras_[i].camera.Get();
        if (!c) continue;
        // Noise time runs on for cameras that are not live as well, while a disabled noise
        // component keeps its time where it stopped. It advances before UpdateCamera, so the
        // camera's update sees this frame's noise time.
        if (CameraNoise* noise = c->GetComponent<CameraNoise>(); noise && noise->IsActiveAndEnabled())
            noise->Advance(dt);
        scene_.SafeCall(*c, "UpdateCamera", [&] { c->UpdateCamera(dt, aspect); });
    }
    for (size_t i = 0; i < brains_.size(); ++i) {
        CameraBrain* b = brains_[i].Get();
        if (b) scene_.SafeCall(*b, "UpdateBrain", [&] { b->UpdateBrain(dt); });
    }
}

}  // namespace engine
