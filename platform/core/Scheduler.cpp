/*
 * Runs components' coroutines and delayed operations against the frame clock. A routine runs at
 * once up to its first wait, which records when it is due; step() and endOfFrame() then resume the
 * due ones. Entries stopped or finished during a pass are only marked dead, and compact() removes
 * them once the pass is over, so loop indexes stay valid.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>
#include <exception>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace lh {

namespace {
// Float frame times summed over many frames land a hair short of exact waits (360 frames of
// 1/60 s for a 6 s wait); this keeps such a wait from slipping a frame.
constexpr double kTimeEpsilon = 1e-6;
} // namespace

// Storing the exception lets the coroutine reach its final suspend, so resume() can report it with
// the owner and then destroy the frame. Rethrowing here would send it out of h.resume() instead.
void Routine::promise_type::unhandled_exception() {
    error = std::current_exception();
}

void detail::suspendRoutine(Routine::Handle h, WaitKind kind, double seconds) {
    auto& p = h.promise();
    const Time& t = Engine::current().time;
    p.wait = kind;
    // Timed waits also hold until the next frame, so WaitSeconds{0} suspended in frame 10 resumes
    // in frame 11 at the earliest. EndOfFrame may still be due in frame 10.
    p.readyFrame = kind == WaitKind::EndOfFrame ? t.frameCount : t.frameCount + 1;
    if (kind == WaitKind::Seconds)
        p.resumeAt = t.time + seconds;
    else if (kind == WaitKind::SecondsUnscaled)
        p.resumeAt = t.unscaledTime + seconds;
}

Scheduler::~Scheduler() {
    clear();
}

void Scheduler::clear() {
    for (auto& e : routines_)
        if (e.h && e.h != running_) e.h.destroy();
    routines_.clear();
    invokes_.clear();
}

// Takes over the coroutine handle; an empty Routine is ignored.
void Scheduler::start(Component& owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return;
    routines_.push_back({h, &owner, false});
    resume(routines_.back());
}

void Scheduler::resume(RoutineEntry& e) {
    Routine::Handle h = e.h;
    Component* owner = e.owner;
    // resume() may start routines that grow the vector: work on copies, find the entry again after.
    Routine::Handle outer = running_;
    // A routine may start another while it runs, which nests this function, so the outer routine's
    // state is saved here and restored after the call.
    bool outerCancelled = runningCancelled_;
    running_ = h;
    runningCancelled_ = false;
    h.resume();
    bool cancelled = runningCancelled_;
    running_ = outer;
    runningCancelled_ = outerCancelled;
    // Taken out of the promise before the frame that holds it can be destroyed below.
    if (std::exception_ptr error = std::exchange(h.promise().error, nullptr)) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& ex) {
            Engine::current().reportFailure(*owner, "routine", ex.what());
        } catch (...) {
            Engine::current().reportFailure(*owner, "routine", "unknown failure");
        }
    }
    // A finished coroutine stays suspended at its end until destroyed here. The entry is looked up
    // by handle, as `e` may dangle once the vector has grown.
    if (h.done() || cancelled) {
        h.destroy();
        for (auto& r : routines_)
            if (r.h == h) {
                r.h = {};
                r.dead = true;
            }
    }
}

void Scheduler::stopAll(const Component& owner) {
    for (auto& e : routines_) {
        if (e.dead || e.owner != &owner) continue;
        if (e.h == running_) {
            // It is on the stack: end it when it next suspends.
            runningCancelled_ = true;
        } else {
            e.h.destroy();
            e.h = {};
        }
        e.dead = true;
    }
}

size_t Scheduler::routineCount() const {
    return size_t(
        std::count_if(routines_.begin(), routines_.end(), [](auto& e) { return !e.dead; }));
}

// The due time is in scaled time, and the call comes no earlier than the next frame even with a
// delay of 0. An interval of 0 or less means a single call. Only the address of `op` is kept, so
// it must outlive the entry.
void Scheduler::invoke(Component& owner, const OpInfo& op, float delay, float interval) {
    const Time& t = Engine::current().time;
    invokes_.push_back({&owner, &op, t.time + delay, interval, t.frameCount + 1, false});
}

bool Scheduler::isInvoking(const Component& owner, std::string_view op) const {
    for (auto& e : invokes_)
        if (!e.dead && e.owner == &owner && e.op->name == op) return true;
    return false;
}

void Scheduler::cancelInvoke(const Component& owner, std::string_view op) {
    // An empty `op` matches all of the owner's entries, which forget() relies on.
    for (auto& e : invokes_)
        if (e.owner == &owner && (op.empty() || e.op->name == op)) e.dead = true;
}

void Scheduler::forget(const Component& owner) {
    stopAll(owner);
    cancelInvoke(owner, {});
}

// Operations run before routines, so a routine sees their effects in the same frame. One started
// by an operation is within the second loop's range, but its readyFrame holds it back.
void Scheduler::step() {
    const Time& t = time_;
    // Entries added during the pass wait for the next one.
    for (size_t i = 0, n = invokes_.size(); i < n; ++i) {
        if (invokes_[i].dead || t.frameCount < invokes_[i].readyFrame ||
            t.time + kTimeEpsilon < invokes_[i].due)
            continue;
        Component* owner = invokes_[i].owner;
        const OpInfo* op = invokes_[i].op;
        if (invokes_[i].interval > 0) {
            // Counting from the due time rather than from now avoids drift. Due at 1.0 with
            // interval 0.5, a pass at 2.2 calls once and sets 1.5, so missed calls are caught up
            // one per frame.
            invokes_[i].due += invokes_[i].interval;
        } else {
            invokes_[i].dead = true;
        }
        // The entry is updated before this call, since the operation may add invokes and move the
        // vector, or cancel itself.
        Engine::current().guarded(*owner, op->name.c_str(), [&] { op->invoke(*owner, {}); });
    }
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (e.dead) continue;
        auto& p = e.h.promise();
        if (t.frameCount < p.readyFrame) continue;
        bool due = false;
        switch (p.wait) {
        case WaitKind::Seconds:
            due = t.time + kTimeEpsilon >= p.resumeAt;
            break;
        case WaitKind::SecondsUnscaled:
            due = t.unscaledTime + kTimeEpsilon >= p.resumeAt;
            break;
        case WaitKind::NextFrame:
            due = true;
            break;
        // EndOfFrame waits are left to endOfFrame().
        default:
            break;
        }
        if (due) resume(routines_[i]);
    }
    compact();
}

void Scheduler::endOfFrame() {
    const Time& t = time_;
    // Each entry is visited once, so a routine that waits for EndOfFrame again in this pass
    // resumes in the next frame's.
    for (size_t i = 0, n = routines_.size(); i < n; ++i) {
        RoutineEntry& e = routines_[i];
        if (e.dead) continue;
        auto& p = e.h.promise();
        if (p.wait == WaitKind::EndOfFrame && t.frameCount >= p.readyFrame) resume(routines_[i]);
    }
    compact();
}

void Scheduler::compact() {
    std::erase_if(routines_, [](const RoutineEntry& e) { return e.dead; });
    std::erase_if(invokes_, [](const InvokeEntry& e) { return e.dead; });
}

} // namespace lh
