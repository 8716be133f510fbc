#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/Routine.h"

namespace lh {

class Component;
struct OpInfo;
struct Time;

// Timed routines and delayed calls of every component, stepped by the engine each frame.
class Scheduler {
  public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();

    void start(Component& owner, Routine r);
    void stopAll(const Component& owner);
    size_t routineCount() const;

    void invoke(Component& owner, const OpInfo& op, float delay, float interval);
    bool isInvoking(const Component& owner, std::string_view op) const;
    void cancelInvoke(const Component& owner, std::string_view op);
    // Drops everything the component owns (on destroy).
    void forget(const Component& owner);

    // The routine pass of a frame: due delayed calls, then due routines.
    void step();
    // Routines waiting for the end of the frame.
    void endOfFrame();
    void clear();

  private:
    struct RoutineEntry {
        Routine::Handle h;
        Component* owner;
        bool dead;
    };
    struct InvokeEntry {
        Component* owner;
        const OpInfo* op;
        double due;
        float interval; // <= 0: once
        uint64_t readyFrame;
        bool dead;
    };
    void resume(RoutineEntry& e);
    void compact();

    const Time& time_;
    std::vector<RoutineEntry> routines_;
    std::vector<InvokeEntry> invokes_;
    Routine::Handle running_{};
    bool runningCancelled_ = false;
};

} // namespace lh
