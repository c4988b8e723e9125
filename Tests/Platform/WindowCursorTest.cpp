/*
 * Exercises the cursors of the headless window system, from creating, showing and destroying them
 * to the mouse move that follows when the program places the pointer. System shapes are shared and
 * survive DestroyCursor, while created pictures go away with it.
 */
#include "Platform/HeadlessWindows.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

TEST(WindowCursor, SystemShapesPicturesAndTheShownOne)
{
    HeadlessWindowSystem sys;
    const CursorHandle arrow = sys.SystemCursor(SystemCursorShape::kArrow);
    ASSERT_NE(arrow, kNoCursor);
    EXPECT_EQ(sys.SystemCursor(SystemCursorShape::kArrow), arrow) << "one handle per shape";
    EXPECT_NE(sys.SystemCursor(SystemCursorShape::kWait), arrow);

    std::vector<uint8_t> bgra(4 * 3 * 2, 0xFF);
    struct Bad {
        const uint8_t* bits;
        int width, height;
    };
    // Each entry breaks one rule: no bits, zero width, negative height, or a width of 300, which
    // would need 2400 bytes where the buffer has 24.
    for (const Bad& b : {Bad{nullptr, 3, 2}, Bad{bgra.data(), 0, 2}, Bad{bgra.data(), 3, -1}, Bad{bgra.data(), 300, 2}})
        EXPECT_EQ(sys.CreateCursor(b.bits, b.width, b.height, {0, 0}), kNoCursor);

    // The hot spot is clamped on each axis to the 3 by 2 picture: 7 becomes 2 and -1 becomes 0.
    const CursorHandle hand = sys.CreateCursor(bgra.data(), 3, 2, {7, -1});
    ASSERT_NE(hand, kNoCursor);
    const CursorPicture* picture = sys.FindCursor(hand);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->hotSpot, XPoint(2, 0)) << "the hot spot stays on the picture";
    EXPECT_EQ(picture->bgra, bgra);

    EXPECT_FALSE(sys.SetCursor(hand + 100));
    ASSERT_TRUE(sys.SetCursor(hand));
    EXPECT_EQ(sys.ShownCursor(), hand);
    sys.DestroyCursor(arrow);
    EXPECT_NE(sys.FindCursor(arrow), nullptr) << "system shapes stay";
    sys.DestroyCursor(hand);
    EXPECT_EQ(sys.FindCursor(hand), nullptr);
    EXPECT_EQ(sys.ShownCursor(), arrow) << "the arrow takes the place of a destroyed shown cursor";

    sys.ShowCursor(false);
    EXPECT_FALSE(sys.IsCursorVisible());
    sys.ShowCursor(true);
    EXPECT_TRUE(sys.IsCursorVisible());
}

TEST(WindowCursor, PuttingThePointerSomewhereIsSeenAsAMove)
{
    HeadlessWindowSystem sys;
    std::vector<uint32_t> ids;
    WindowDesc desc;
    desc.rect = XRect(100, 100, 300, 300);
    desc.procedure = [&](WindowHandle w, uint32_t id, uintptr_t first, intptr_t second) -> intptr_t {
        ids.push_back(id);
        return sys.DefaultProcedure(w, id, first, second);
    };
    const WindowHandle w = sys.CreateWindow(desc);
    sys.ShowWindow(w, ShowCommand::kShow);
    // The point lies inside the window, so the move is addressed to it.
    sys.SetCursorPos({150, 120});
    EXPECT_EQ(sys.CursorPosition(), XPoint(150, 120));
    Message m;
    bool moved = false;
    while (sys.PeekMessage(m)) {
        // Taking the rectangle answers the paint request, so that the loop can run dry.
        if (m.id == kMsgPaint) sys.TakePaintRect(m.window);
        if (m.id == kMsgMouseMove && m.window == w) moved = true;
    }
    EXPECT_TRUE(moved);
}

} // namespace
