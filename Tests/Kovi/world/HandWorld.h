// A world for the user's hand: a current area with a floor line, the cursor sprite, and frames driven through the
// shell's input history as the frame driver fills it, with every event the pets are told and every foley entry
// played recorded.
#pragma once
#include "Kovi/world/CursorSprite.h"
#include "Kovi/world/Ledge.h"
#include "WorldFixture.h"

#include <utility>
#include <vector>

namespace worldtest {

// A scene whose ground line lies at a fixed height.
class FloorArea : public TestArea {
public:
    using TestArea::TestArea;
    int GetLowestHorizonAt(int, int) const override { return horizon; }
    int horizon = 500;
};

// A sprite that takes whatever is dropped on it, and counts how often it was asked.
class TakingSprite : public VrelSprite {
public:
    EDrop GetDropTest(const VrelSprite& dropped) const override
    {
        ++asked;
        return GetDrawRect().Contains(const_cast<VrelSprite&>(dropped).GetDrawPoint()) ? eDropTake : eDropNo;
    }
    mutable int asked = 0;
};

// The cursor sprite, with the hand's own sounds recorded instead of played.
class RecordingCursor : public CursorSprite {
public:
    DxSHandle PlaySoundIndex(int index, bool, int, int, int) const override
    {
        sounds.push_back(index);
        return DxSHandle();
    }
    mutable std::vector<int> sounds;
};

struct SeenEvent {
    int event;
    VrelSprite* a;
    VrelSprite* b;
};

class HandWorldTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        theEvents = &m_events;
        theFoley = &m_foley;
        SetKoviEventWatcher([](int e, VrelSprite* a, VrelSprite* b) { theEvents->push_back({e, a, b}); });
        VrelSprite::SetFoleySink([](const VrelSprite& s, int index) { theFoley->push_back({&s, index}); });
        m_areas.push_back(std::make_unique<FloorArea>("Yard"));
        m_area = static_cast<FloorArea*>(m_areas.back().get());
        g_Oberon.AddArea(*m_area);
        m_area->InitHost(eOpenAll, false, 0);
        g_Oberon.SetNextArea("Yard");
        g_Oberon.RunTransitions();
        m_cursor = &MakeSprite<RecordingCursor>("Cursor", 1000, XRect());
        m_cursor->InitCursorSprite(1000);
        g_Oberon.MoveVrelToHost(*m_cursor, *m_area, -1);
    }
    void TearDown() override
    {
        SetKoviEventWatcher(nullptr);
        for (Ledge* ledge : m_ledges) m_area->RemoveLedge(ledge);
        WorldTest::TearDown();
        theEvents = nullptr;
        theFoley = nullptr;
    }

    // A sprite standing in the current area.
    template <class T = VrelSprite>
    T& Put(const XRect& rect, const char* name = "Thing")
    {
        T& s = MakeSprite<T>(name, -1, rect);
        g_Oberon.MoveVrelToHost(s, *m_area, -1);
        return s;
    }

    Ledge& AddLedge(const XRect& rect)
    {
        m_ownedLedges.push_back(std::make_unique<Ledge>(rect));
        m_ledges.push_back(m_ownedLedges.back().get());
        m_area->AddLedge(m_ledges.back());
        return *m_ownedLedges.back();
    }

    // One frame with the hand at `at` and the left button as given, as the shell records input before a frame.
    void Frame(XPoint at, bool left = false, bool right = false, bool doubleClick = false)
    {
        CShlGlobals* g = Get_ShlGlobals();
        std::copy_backward(g->mCursorHistory, g->mCursorHistory + 9, g->mCursorHistory + 10);
        std::copy_backward(g->mLeftButtonHistory, g->mLeftButtonHistory + 9, g->mLeftButtonHistory + 10);
        std::copy_backward(g->mRightButtonHistory, g->mRightButtonHistory + 9, g->mRightButtonHistory + 10);
        std::copy_backward(g->mLeftDoubleClickHistory, g->mLeftDoubleClickHistory + 9, g->mLeftDoubleClickHistory + 10);
        g->mCursorHistory[0] = at;
        g->mLeftButtonHistory[0] = left;
        g->mRightButtonHistory[0] = right;
        g->mLeftDoubleClickHistory[0] = doubleClick;
        m_cursor->SetDrawPointForSpriteOnly(at);
        g_Oberon.Run();
        ++g->mFrameCount;
    }
    // Frames with nothing pressed and the hand still.
    void Idle(int frames, XPoint at = XPoint(1000, 10))
    {
        for (int i = 0; i < frames; ++i) Frame(at);
    }

    // Presses at `from`, moves in steps to `to` with the button down, and lets go there after a last move of
    // `lastMove` pixels to the right.
    void PickUpAndRelease(XPoint from, XPoint to, int lastMove)
    {
        Frame(from);
        Frame(from, true);
        Frame(to, true);
        Frame(XPoint(to.x + lastMove, to.y), false);
    }

    int Count(int event, VrelSprite* a = nullptr) const
    {
        int n = 0;
        for (const SeenEvent& e : m_events)
            if (e.event == event && (!a || e.a == a)) ++n;
        return n;
    }

    FloorArea* m_area = nullptr;
    RecordingCursor* m_cursor = nullptr;
    std::vector<SeenEvent> m_events;
    std::vector<std::pair<const VrelSprite*, int>> m_foley;
    std::vector<std::unique_ptr<Ledge>> m_ownedLedges;
    std::vector<Ledge*> m_ledges;

    static inline std::vector<SeenEvent>* theEvents = nullptr;
    static inline std::vector<std::pair<const VrelSprite*, int>>* theFoley = nullptr;
};

} // namespace worldtest
