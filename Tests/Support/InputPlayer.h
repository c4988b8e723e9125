// Plays a headless input file's mouse events frame by frame, as the headless run feeds them to the program.
#pragma once
#include "Kovi/shell/HeadlessInput.h"

#include <functional>

struct InputFrame {
    XPoint at;
    bool left = false;
    bool right = false;
    bool doubleClick = false;
};

// Calls `step` once a frame, from frame 0 to `frames` - 1, with the mouse as the input has it by then.
inline void PlayInput(const HeadlessInput& input, int frames, const std::function<void(int, const InputFrame&)>& step)
{
    InputFrame now;
    size_t next = 0;
    const auto& events = input.Events();
    for (int frame = 0; frame < frames; ++frame) {
        now.doubleClick = false;
        for (; next < events.size() && events[next].frame <= frame; ++next) {
            const HeadlessInput::Event& e = events[next];
            const bool isLeft = e.button == platform::MouseButton::kLeft;
            switch (e.kind) {
            case HeadlessInput::Kind::kMove: now.at = e.point; break;
            case HeadlessInput::Kind::kPress: (isLeft ? now.left : now.right) = true; break;
            case HeadlessInput::Kind::kRelease: (isLeft ? now.left : now.right) = false; break;
            case HeadlessInput::Kind::kDoubleClick: now.doubleClick = true; break;
            default: break;
            }
        }
        step(frame, now);
    }
}
