/*
 * Keeps the book of tagged delayed calls and reports actions that throw. Each tagged call gets a
 * serial number, entered by BeginTagged before its routine starts and checked by EndTagged and
 * Finished, so that a call touches the entry for its tag only while that entry is still its own.
 */
#include "game/core/AnimationManager.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/core/RootManager.h"

namespace game {

const char* const AnimationManager::SAFE_MODE_MESSAGE =
    "<color=#EED202><b>AnimManager Safe Mode: </b></color> {0}";

namespace {
uint64_t caught = 0;  // main thread only, like every delayed call

std::string CurrentExceptionType() {
    std::type_info* t = abi::__cxa_current_exception_type();
    if (!t) return "unknown";
    int status = 0;
    // The demangler returns memory from malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(t->name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(t->name());
}
}  // namespace

void AnimationManager::Awake() {
    RootManager::animManager = engine::Ref<AnimationManager>(this);
}

void AnimationManager::Caught() {
    ++caught;
    try {
        // Rethrows the exception that RunSafely is handling, to sort it by type; with none being
        // handled this would end the program.
        throw;
    } catch (const std::exception& e) {
        engine::Log::Info(SAFE_MODE_MESSAGE, CurrentExceptionType() + ": " + e.what());
    } catch (...) {
        engine::Log::Info(SAFE_MODE_MESSAGE, CurrentExceptionType());
    }
}

uint64_t AnimationManager::CaughtCount() {
    return caught;
}

void AnimationManager::Finished(int tag, uint64_t serial) {
    auto it = tagSerials_.find(tag);
    // If an action with tag 7 and serial 1 schedules tag 7 again, the entry holds serial 2 and
    // must survive the end of the first call.
    if (it != tagSerials_.end() && it->second == serial) {
        tagSerials_.erase(it);
        activeCoroutines.erase(tag);
    }
}

uint64_t AnimationManager::BeginTagged(int tag) {
    StopCall(tag);
    const uint64_t serial = nextSerial_++;
    tagSerials_[tag] = serial;
    activeCoroutines[tag] = engine::RoutineHandle{};
    return serial;
}

void AnimationManager::EndTagged(int tag, uint64_t serial, engine::RoutineHandle h) {
    auto it = tagSerials_.find(tag);
    // A call without delay has already finished and removed its entry, so its handle must not be
    // stored.
    if (it != tagSerials_.end() && it->second == serial) activeCoroutines[tag] = h;
}

void AnimationManager::StopCall(int callTag) {
    auto it = activeCoroutines.find(callTag);
    if (it == activeCoroutines.end()) return;
    StopRoutine(it->second);
    activeCoroutines.erase(it);
    tagSerials_.erase(callTag);
}

}  // namespace game
