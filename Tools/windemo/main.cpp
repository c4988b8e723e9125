// Opens one window through the window layer, runs the 50 ms frame timer, presents a moving gradient and ends on
// the close button or Escape. A second start brings the first one forward. For checking the layer by hand.
//   kovi5-windemo [--headless] [--frames N] [--screenshot FILE.png]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/HeadlessWindows.h"
#include "Platform/SingleInstance.h"
#include "Platform/WindowSystem.h"

using namespace platform;

// Drives a window from a single message loop. Timer ticks are taken in the loop itself, where they
// redraw and present the picture, while other messages go through DispatchMessage to the window
// procedure. Escape and the frame limit both post a close message, and the destroy message posts
// the quit that ends the loop and supplies the exit code. The instance check comes before the
// window is made, so a second start can leave without showing one.
int main(int argc, char** argv)
{
    bool headless = false;
    long frameLimit = 0;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            // Text that is not a number gives 0, which means no limit in a window and 20 frames
            // when headless.
            frameLimit = std::strtol(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else {
            std::fprintf(stderr, "usage: kovi5-windemo [--headless] [--frames N] [--screenshot FILE.png]\n");
            return 2;
        }
    }
    if (headless && frameLimit <= 0) frameLimit = 20;  // nobody can press a close button there

    std::string error;
    auto sys = CreateWindowSystem(headless ? WindowBackend::kHeadless : WindowBackend::kSdl, &error);
    if (!sys) {
        std::fprintf(stderr, "kovi5-windemo: no window layer: %s\n", error.c_str());
        return 1;
    }
    if (headless) {
        // The virtual clock stands still unless moved: jump it to each tick.
        auto* virtualClock = static_cast<HeadlessWindowSystem*>(sys.get());
        virtualClock->SetIdleHandler([virtualClock] { virtualClock->AdvanceToNextTimer(); });
    }
    SingleInstance instance;
    switch (instance.Start(sys->PrivateQueue())) {
    case SingleInstance::Outcome::kFirst: break;
    case SingleInstance::Outcome::kSignalled: std::printf("already running: told it to come forward\n"); return 0;
    case SingleInstance::Outcome::kNoAnswer: std::printf("already running, but it does not answer\n"); return 0;
    case SingleInstance::Outcome::kRefused: std::printf("already running, and it refused the request\n"); return 0;
    case SingleInstance::Outcome::kUnavailable:
        std::fprintf(stderr, "single instance unavailable (%s); running anyway\n", instance.Error().c_str());
        break;
    }

    // Rounds the row up to a multiple of four bytes; 640 * 3 = 1920 already is one, but another
    // width may need padding.
    const int width = 640, height = 480, rowBytes = (width * 3 + 3) & ~3;
    std::vector<uint8_t> bits(static_cast<size_t>(rowBytes) * height);
    long frame = 0;

    WindowDesc desc;
    desc.title = "Kovi 5";
    desc.rect = {0, 0, width, height};
    // The procedure captures by reference, so sys must stay alive for as long as messages can
    // reach the window.
    desc.procedure = [&](WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) -> intptr_t {
        switch (id) {
        case kMsgDestroy: sys->PostQuitMessage(0); return 0;
        case kMsgKeyDown:
            if (first == kKeyEscape) sys->PostMessage(w, kMsgClose, 0, 0);
            return 0;
        case kMsgLeftDown:
        case kMsgRightDown:
            // Capture keeps mouse messages coming to this window during a drag outside it, so the
            // button-up that releases it still arrives.
            sys->SetCapture(w);
            [[fallthrough]];
        case kMsgLeftDoubleClick:
        case kMsgRightDoubleClick: {
            XPoint p = UnpackPoint(second);
            std::printf("mouse message %u at %d,%d\n", id, p.x, p.y);
            return 0;
        }
        case kMsgLeftUp:
        case kMsgRightUp: sys->ReleaseCapture(); return 0;
        case kMsgComeForward:
            // Without the expected marker the message is not treated as a request to come forward
            // and goes to the default procedure.
            if (first != kPrivateMarker) break;
            if (sys->IsMinimised(w))
                sys->ShowWindow(w, ShowCommand::kRestore);
            else
                sys->BringToFront(w);
            std::printf("another start asked us to come forward\n");
            return 0;
        default: break;
        }
        return sys->DefaultProcedure(w, id, first, second);
    };
    WindowHandle window = sys->CreateWindow(desc);
    if (window == kNoWindow) {
        std::fprintf(stderr, "kovi5-windemo: the window cannot be made\n");
        return 1;
    }
    // The instance was started before any window existed, so it is given the handle only now.
    instance.SetWindow(window);
    sys->ShowWindow(window, ShowCommand::kShow);
    sys->SetTimer(window, kFrameTimerId, kFrameTimerPeriodMs);
    std::printf("backend %s, screen %dx%d\n", sys->BackendName(), sys->ScreenRect().Width(), sys->ScreenRect().Height());

    Message m;
    while (sys->GetMessage(m)) {
        if (m.id == kMsgTimer && m.window == window && m.first == kFrameTimerId) {
            ++frame;
            // A diagonal gradient that drifts, with a band that moves down, so a still picture shows the rows'
            // order and a running one shows the clock.
            for (int y = 0; y < height; ++y) {
                // Rows are stored in reverse: y = 0 fills the last row of the buffer, at byte 479
                // * 1920, and y = 479 fills the first.
                uint8_t* row = &bits[static_cast<size_t>(height - 1 - y) * rowBytes];
                // The band is 24 rows tall and repeats every 240; at frame 6 the offset is 24, so
                // rows 216 to 239 and 456 to 479 are in it.
                bool band = ((y + frame * 4) / 24) % 10 == 0;
                for (int x = 0; x < width; ++x) {
                    row[x * 3 + 0] = band ? 255 : static_cast<uint8_t>(y * 255 / height);
                    row[x * 3 + 1] = static_cast<uint8_t>((x + y + frame * 3) % 256);
                    row[x * 3 + 2] = static_cast<uint8_t>(x * 255 / width);
                }
            }
            const XRect all[] = {{0, 0, width, height}};
            sys->Present(window, bits.data(), width, height, rowBytes, all);
            // Taken at frame 10 or at the limit, whichever comes first: a limit of 5 captures
            // frame 5, a limit of 20 frame 10. Clearing the name afterwards allows one attempt,
            // even if it failed.
            if (!screenshot.empty() && (frame == 10 || frame == frameLimit)) {
                Framebuffer shown;
                if (sys->ReadPixels(window, shown) && shown.WritePng(screenshot, &error))
                    std::printf("screenshot of frame %ld written to %s\n", frame, screenshot.c_str());
                else
                    std::fprintf(stderr, "screenshot failed: %s\n", error.c_str());
                screenshot.clear();
            }
            // Posting the close, rather than leaving the loop, ends a limited run by the same
            // route as Escape.
            if (frameLimit > 0 && frame == frameLimit) sys->PostMessage(window, kMsgClose, 0, 0);
            continue;
        }
        sys->DispatchMessage(m);
    }
    std::printf("%ld frames, exit code %d\n", frame, static_cast<int>(m.first));
    // The loop ends on the quit message, whose first value is the code given to PostQuitMessage.
    return static_cast<int>(m.first);
}
