#pragma once

#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/PointerTap.h"
#include "platform/input/InputTap.h"

namespace lh {

struct Action;
struct Time;

// What the player did, as a runner script: every write to the input's devices and every pointer
// event by screen position, stamped with the frame it is seen in (the game clock's unscaled time
// before that frame's tick), so a headless run of the script applies each at the same frame.
// Writes that only restate the current state are left out; the mouse's position and motion, the
// wheel and the pad's axes are kept once per frame (their last position, their sum), since only
// that reaches the game. Keys, buttons, touches and pointer events keep their order.
class Recorder : public InputTap, public PointerTap {
  public:
    using Json = nlohmann::ordered_json;

    explicit Recorder(const Time& clock) : clock_(clock) {}

    void value(std::string_view name, float v) override;
    void key(std::string_view key, bool down) override;
    void mousePosition(Vec3 p) override;
    void mouseDelta(float dx, float dy) override;
    void scroll(float steps) override;
    void padButton(std::string_view button, bool down) override;
    void padAxis(std::string_view axis, float v) override;
    void touch(int fingerId, Vec3 p) override;
    void touchEnd(int fingerId) override;
    void pointer(Vec3 screen, PointerKind kind, int pointerId) override;

    // A script's action that changes the game without going through a device (call, set, move,
    // rotate, activate, deactivate, click, dump) is kept as it is; its input actions are heard
    // through the taps, and screenshots and its end are left out.
    void scripted(const Action& a);
    // The runner is about to play the frame that starts at `t`.
    void frame(double t);

    // The recording: the actions, then {"at": the last frame, "end": true} so that the replay
    // plays as many frames. Empty when no frame was played.
    Json actions() const;
    // The file's text: the array with one action a line.
    std::string text() const;
    // When the recording stopped early because it would not fit in a script, why; else empty.
    const std::string& cutShort() const { return cutShort_; }

  private:
    Json& add(Json action); // stamped with the current frame, unless the recording is full
    void newFrame();
    // This frame's action in `slot` takes the change; without one, `fresh` is added there.
    void merge(long& slot, const Json& fresh, const std::function<void(Json&)>& change);
    bool full();

    const Time& clock_;
    std::vector<Json> actions_;
    size_t bytes_ = 2; // of the file so far, the brackets included
    double stamp_ = -1;
    double lastFrame_ = -1;
    std::string cutShort_;
    double cutAt_ = -1; // the last frame played in full before the recording stopped
    // What the game was last given, to leave out repeats.
    std::map<std::string, float, std::less<>> values_, keys_, pad_;
    std::map<int, Vec3> touches_;
    Vec3 mouse_;
    // This frame's actions that later writes in the frame update, by index in actions_.
    long mouseAction_ = -1, wheelAction_ = -1;
    std::map<std::string, long, std::less<>> padActions_;
};

} // namespace lh
