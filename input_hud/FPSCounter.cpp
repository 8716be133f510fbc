/*
 * Writes the frame rate to a label on a repeating timer, taking text and colour from the current
 * frame's length.
 */
#include "input_hud/FPSCounter.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

namespace lh {

void FPSCounter::start() {
    invokeRepeating("UpdateFrameRateOnScreen", 0, RefreshRate);
}

int FPSCounter::FrameRate() const {
    const float dt = engine().time.unscaledDeltaTime;
    // A frame of no length (a paused clock) would be infinitely fast.
    if (!(dt > 0)) return 0;
    // The cap keeps the value within int range before the cast; a dt of 0.016 gives 62.
    return int(std::min(1.0f / dt, 1e6f));
}

void FPSCounter::UpdateFrameRateOnScreen() {
    Text* label = FPSText.get();
    if (!label) return;
    const int fps = FrameRate();
    char buf[16];
    // A 32-bit int needs at most 11 characters, so the 16 also hold the suffix.
    char* end = std::to_chars(buf, buf + 12, fps).ptr;
    end = std::copy_n("FPS", 3, end);
    std::string_view text(buf, size_t(end - buf));
    if (label->text != text) label->text.assign(text);
    // 30 FPS gives t = 0.5, equal parts red and green.
    const float t = std::clamp(float(fps) / 60.0f, 0.0f, 1.0f);
    label->color = {1 - t, t, 0, 1};
}

void FPSCounter::reflect(TypeBuilder<FPSCounter>& b) {
    b.field<&FPSCounter::FPSText>().field<&FPSCounter::RefreshRate>().unit("s").range(0.01f, 3600);
    b.op<&FPSCounter::UpdateFrameRateOnScreen>();
}

} // namespace lh
