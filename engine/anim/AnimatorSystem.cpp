/*
 * Keeps the list of a scene's animators and advances it in one frame phase. The calls it makes may
 * change that list: a removal during the walk only empties its slot, and the empty slots are
 * squeezed out when the walk ends.
 */
#include "engine/anim/AnimatorSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"

namespace engine {

AnimatorSystem& Scene::Animators() {
    return Service<AnimatorSystem>();
}

AnimatorSystem::AnimatorSystem(Scene& scene) : scene_(scene) {
    scene_.AddPhaseHook(FramePhase::Animators, this);
    animators_.reserve(64);
}

AnimatorSystem::~AnimatorSystem() {
    scene_.RemovePhaseHook(this);
}

void AnimatorSystem::Add(Animator& animator) {
    // A repeated Add leaves one entry, so an animator does not advance twice a frame.
    if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end())
        animators_.push_back(&animator);
}

void AnimatorSystem::Remove(Animator& animator) {
    auto it = std::find(animators_.begin(), animators_.end(), &animator);
    if (it == animators_.end()) return;
    // Erasing here would shift the later animators down under RunPhase's index, which would then
    // skip one.
    if (advancing_) {
        *it = nullptr;
        hasHoles_ = true;
    } else {
        animators_.erase(it);
    }
}

size_t AnimatorSystem::Count() const {
    return size_t(
        std::count_if(animators_.begin(), animators_.end(), [](Animator* a) { return a != nullptr; }));
}

void AnimatorSystem::RunPhase(FramePhase phase, float dt) {
    if (phase != FramePhase::Animators) return;
    advancing_ = true;
    // Animators enabled by an event handler start with the next frame.
    const size_t count = animators_.size();
    // By index, because an Add from inside Advance may reallocate the vector.
    for (size_t i = 0; i < count; ++i) {
        if (Animator* a = animators_[i]) a->Advance(dt);
    }
    advancing_ = false;
    if (hasHoles_) {
        std::erase(animators_, nullptr);
        hasHoles_ = false;
    }
}

}  // namespace engine
