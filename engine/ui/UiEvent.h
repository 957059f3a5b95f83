#pragma once
// Listeners of an interface event (a click, a changed value). Code adds listeners at
// run time; templates bind calls to named methods of components:
//   "onClick": { "calls": [ { "target": "@/Screen", "method": "CloseShop" } ] }
// RemoveAllListeners removes the run-time listeners only; bound calls stay.
// Listeners run in the order they were added, on the main thread; one added or
// removed while the event runs takes effect from the next time.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

// A call bound in a template: the method `method` (registered with Fields::Method) of
// the first component on `target` whose type has it.
struct UiCall {
    Ref<SceneObject> target;
    std::string method;
    void Invoke() const;
    static void Reflect(Fields<UiCall>& f) {
        f.Add("target", &UiCall::target).Add("method", &UiCall::method);
    }
};

template <class... Args>
class UiEvent {
public:
    using Listener = std::function<void(Args...)>;

    // Returns an id for RemoveListener.
    int AddListener(Listener fn) {
        listeners_.push_back({++nextId_, std::move(fn)});
        return nextId_;
    }
    void RemoveListener(int id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    size_t ListenerCount() const { return listeners_.size() + calls.size(); }

    void Invoke(Args... args) const {
        const std::vector<UiCall> bound = calls;
        for (const UiCall& c : bound) c.Invoke();
        const std::vector<Entry> now = listeners_;
        for (const Entry& e : now) e.fn(args...);
    }

    std::vector<UiCall> calls;

    static void Reflect(Fields<UiEvent>& f) { f.Add("calls", &UiEvent::calls); }

private:
    struct Entry {
        int id;
        Listener fn;
    };
    std::vector<Entry> listeners_;
    int nextId_ = 0;
};

}  // namespace engine::ui
