/*
 * Measures, paints and hosts a pet's ancestry as a scrollable tree. MeasureTree turns a generation
 * count and a text height into pixel sizes, and PaintFamilyTree gives these to a Painter that
 * walks from the pet back to its ancestors, drawing boxes and connecting lines shifted by the
 * scroll position. ShowFamilyTree keeps one modeless dialog in a static TreeBox; the dialog
 * procedure reads index, geometry, scroll and portrait from there, so they are filled before the
 * dialog is created. The window's place is saved on closing and used again on opening.
 */
#include "Kovi/dialogs/FamilyTree.h"

#include "Engine/draw/XDrawPort.h"
#include "Engine/files/CDataFile.h"
#include "Engine/files/XPlatGlobals.h"
#include "Engine/pictures/Xdib.h"
#include "Engine/ui/XDialog.h"
#include "Engine/ui/XMenu.h"
#include "Kovi/dialogs/DialogProtocol.h"
#include "Kovi/dialogs/PetBoxSupport.h"
#include "Kovi/heredity/AncestryInfo.h"
#include "Kovi/heredity/KoviInfo.h"
#include "Platform/Trace.h"
#include "Platform/WindowSystem.h"

#include <algorithm>
#include <ctime>
#include <memory>

using namespace petbox;

namespace {

constexpr int kTreeTemplate = 961;
constexpr int kPanel = 10;
constexpr int kHorizontal = 11;
constexpr int kVertical = 12;
constexpr int kLine = 3;
constexpr int kDefaultPortrait = 509;
constexpr int kColumn = 209;

const CXRGBColor kFemaleFrame(240, 158, 183);
const CXRGBColor kMaleFrame(130, 202, 255);
const CXRGBColor kBlack(0, 0, 0);

// Takes seconds since 1970 and gives the local date, such as "March 5, 2001". Zero stands for no
// date and gives an empty string. The step through uint32_t makes negative values count on past
// January 2038 instead of back before 1970.
std::string LongDate(int32_t seconds)
{
    static const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                          "July",    "August",   "September", "October", "November", "December"};
    if (seconds == 0) return {};
    const std::time_t when = std::time_t(uint32_t(seconds));
    std::tm local{};
    if (!localtime_r(&when, &local)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%s %d, %d", kMonths[std::clamp(local.tm_mon, 0, 11)], local.tm_mday,
                  local.tm_year + 1900);
    return text;
}

// Matches by guid and answers the first hit, or -1. Box uses the index on s_AdoptedPetKoviInfo
// too, so the two lists have to stay in step.
int AdoptedIndexOf(const AncestryInfo& node)
{
    for (int i = 0; i < KoviInfo::s_AdoptedPetLoadInfo.GetCount(); ++i)
        if (KoviInfo::s_AdoptedPetLoadInfo[i].guid == node.guid) return i;
    return -1;
}

// Lives for one paint. PaintFamilyTree fills the first five fields by position, so their order
// matters; font has to come before lineHeight, whose initializer measures with it.
struct Painter {
    XDrawPort& port;
    const TreeGeometry& g;
    XPoint scroll;
    const XDrawPort* fallback;
    XRect view;
    platform::FontSpec font = XDialog::Font();
    int lineHeight = XDialog::TextExtent(font, "Ag").y;
    int drawn = 0;

    void Line(int x1, int y1, int x2, int y2)
    {
        // 3 pixels wide, as filled rectangles: the lines are only ever level or upright.
        XRect r(std::min(x1, x2) - 1, std::min(y1, y2) - 1, std::max(x1, x2) + 2, std::max(y1, y2) + 2);
        // From tree to port coordinates: take off the scroll, add the panel's corner. Clipping
        // comes after, as the panel is in port coordinates.
        r.Offset(view.left - scroll.x, view.top - scroll.y);
        r.Intersect(r, view);
        if (!r.IsEmpty()) port.XFillRect(r, kBlack);
    }

    // x and y are the centre of the portrait frame in tree coordinates; depth is the number of
    // older generations still to draw. Each generation back halves the vertical offset: with unit
    // 87 and three generations, parents lie 174 above and below the pet, and grandparents 87 above
    // and below their child.
    void Node(const AncestryInfo& node, int x, int y, int depth)
    {
        // Reaches 500 to each side because a centred text line may be much wider than the frame.
        const XRect box(x - 500, y - 45, x + 500, y + 50 + 4 * lineHeight);
        XRect shown = box;
        shown.Offset(view.left - scroll.x, view.top - scroll.y);
        if (shown.Intersects(view)) Box(node, x, y);
        // A box outside the panel still goes on to its parents, as they may be in view when their
        // child is scrolled away.
        if (depth <= 0 || (!node.mother && !node.father)) return;
        const int half = g.unit << (depth - 1);
        Line(x + 59, y, x + 104, y);
        Line(x + 104, y - half, x + 104, y + half);
        Line(x + 104, y - half, x + 149, y - half);
        Line(x + 104, y + half, x + 149, y + half);
        if (node.mother) Node(*node.mother, x + kColumn, y - half, depth - 1);
        if (node.father) Node(*node.father, x + kColumn, y + half, depth - 1);
    }

    void Box(const AncestryInfo& node, int x, int y)
    {
        ++drawn;
        const int adopted = AdoptedIndexOf(node);
        const KoviInfo* record = adopted >= 0 ? KoviInfo::s_AdoptedPetKoviInfo[adopted].get() : nullptr;
        const XDrawPort* portrait = record && record->thumbnail ? record->thumbnail->GetBitmap() : fallback;
        const int sx = x - scroll.x + view.left, sy = y - scroll.y + view.top;
        if (portrait) {
            const XRect frame(sx - 54, sy - 40, sx + 54, sy + 40);
            XRect clip = frame;
            clip.Intersect(clip, view);
            DrawPicture(port, clip, *portrait, PlacePicture(frame, portrait->GetSize().x, portrait->GetSize().y, 2));
        }
        const CXRGBColor colour = node.female > 0 ? kFemaleFrame : kMaleFrame;
        for (const XRect& edge : {XRect(sx - 59, sy - 45, sx + 59, sy - 43), XRect(sx - 59, sy + 43, sx + 59, sy + 45),
                                  XRect(sx - 59, sy - 45, sx - 57, sy + 45), XRect(sx + 57, sy - 45, sx + 59, sy + 45)}) {
            XRect r = edge;
            r.Intersect(r, view);
            if (!r.IsEmpty()) port.XFillRect(r, colour);
        }
        // Zero means unset: the second value steps in, and if both are zero the date line stays
        // empty while the line below keeps its place.
        const int32_t when = node.firstValue ? node.firstValue : node.secondValue;
        std::string lines[4];
        if (adopted >= 0) {
            lines[0] = PetName(adopted);
            lines[1] = BreedText(adopted);
            lines[3] = record && record->ownerName ? record->ownerName->GetText() : "";
        } else {
            lines[0] = node.name ? node.name : "";
            lines[1] = node.breed ? node.breed : "";
            lines[3] = node.adopter ? node.adopter : "";
        }
        lines[2] = LongDate(when);
        XRect clip(sx - 500, sy + 50, sx + 500, sy + 250);
        clip.Intersect(clip, view);
        if (clip.IsEmpty()) return;
        for (int i = 0; i < 4; ++i) {
            if (lines[i].empty()) continue;
            const int width = XDialog::TextExtent(font, lines[i]).x;
            XDialog::DrawTextLine(port, clip, sx - width / 2, sy + 50 + i * lineHeight, lines[i], font, kBlack);
        }
    }
};

struct TreeBox {
    std::unique_ptr<XDialog> dialog;
    int index = -1;
    TreeGeometry geometry;
    XPoint scroll;
    std::unique_ptr<XDrawPort> fallback;
};
TreeBox& Tree()
{
    static TreeBox box;
    return box;
}

XRect WorkArea()
{
    const platform::WindowSystem* windows = platform::Windows();
    return windows ? windows->WorkArea() : XRect(0, 0, 1024, 768);
}

// Reads the rectangle from the window itself, so callers run it before they end or drop the
// dialog. The place goes to the globals, where the next opening reads it, and to the data file as
// left, top, right, bottom.
void StorePosition()
{
    TreeBox& t = Tree();
    CDlgGlobals* dlg = Get_DlgGlobals();
    if (!t.dialog || !dlg) return;
    dlg->mFamilyTreePosition = t.dialog->WindowRect();
    const int32_t r[4] = {dlg->mFamilyTreePosition.left, dlg->mFamilyTreePosition.top,
                          dlg->mFamilyTreePosition.right, dlg->mFamilyTreePosition.bottom};
    g_DataFile.SetInstData("Family Tree Position", r, sizeof r, CDataFile::kTypeBinary);
}

} // namespace

int TreeGenerations(const AncestryInfo* root)
{
    return root ? std::clamp(int(root->depth), 1, kMostTreeGenerations) : 1;
}

uint32_t MakeGenerationsMenu(int generations)
{
    const int count = std::clamp(generations, 1, kMostTreeGenerations);
    const uint32_t handle = XMenu::Create();
    XMenu* menu = XMenu::Find(handle);
    if (!menu) return 0;
    menu->AppendItem(kFirstGenerationsItem, Text(7004, "No Family History"));
    menu->EnableItem(kFirstGenerationsItem, false);
    for (int i = 1; i < count; ++i) {
        // The table's "%d" is filled here: its text is data, not a format to hand to the C library.
        std::string caption = Text(7005, "%d Generations");
        const size_t at = caption.find("%d");
        if (at != std::string::npos) caption.replace(at, 2, std::to_string(i + 1));
        menu->AppendItem(kFirstGenerationsItem + i, caption);
    }
    // The greyed "No Family History" item was added first and goes once there are real choices. A
    // count of 3 leaves command 28001 for 2 generations and 28002 for 3.
    if (count > 1) menu->RemoveItem(0);
    return handle;
}

TreeGeometry MeasureTree(int generations, int textHeight)
{
    TreeGeometry g;
    g.generations = std::clamp(generations, 1, kMostTreeGenerations);
    g.boxHeight = textHeight + 20;
    // Neighbours in the oldest column stand 2 * unit apart, which is textHeight + 110. A box takes
    // 45 above its centre and 50 + textHeight below, so 15 pixels stay free between them.
    g.unit = (textHeight + 110) / 2;
    g.width = kColumn * g.generations - 21;
    // With textHeight 64 and 3 generations, unit is 87, width 606 and height 2 * 348 + 120 = 816.
    // The clamp above keeps the shift between 0 and 7.
    g.height = 2 * (g.unit << (g.generations - 1)) + 120;
    return g;
}

int TreeBoxTextHeight() { return 4 * XDialog::TextExtent(XDialog::Font(), "Ag").y; }

int PaintFamilyTree(XDrawPort& port, const XRect& panel, const AncestryInfo& root, const TreeGeometry& geometry,
                    XPoint scroll, const XDrawPort* defaultPortrait)
{
    Painter p{port, geometry, scroll, defaultPortrait, panel};
    // 94 leaves 35 pixels left of the pet's frame, as many as right of the last column. A height
    // of 816 puts the pet at y = 368 and the grandparents at 107, 281, 455 and 629.
    p.Node(root, 94, geometry.height / 2 - 40, geometry.generations - 1);
    return p.drawn;
}

// The size is settled first because the furthest allowed corner depends on it. On a 1024 by 768
// work area a stored (900, 700, 1300, 1000) becomes (624, 468, 1024, 768). The std::max calls keep
// each upper bound from falling below its lower one, which std::clamp requires.
XRect PlaceTreeWindow(const XRect& stored, const XRect& work)
{
    XRect r = stored;
    const int width = std::clamp(r.Width(), 200, std::max(200, work.Width()));
    const int height = std::clamp(r.Height(), 150, std::max(150, work.Height()));
    r.left = std::clamp(r.left, work.left, std::max(work.left, work.right - width));
    r.top = std::clamp(r.top, work.top, std::max(work.top, work.bottom - height));
    r.right = r.left + width;
    r.bottom = r.top + height;
    return r;
}

std::unique_ptr<XDrawPort> LoadDefaultPortrait()
{
    const DibBlock dib = LoadProgramBitmap(kDefaultPortrait);
    return dib.empty() ? nullptr : BitmapFromDib(dib);
}

bool FamilyTreeIsOpen() { return Tree().dialog && !Tree().dialog->HasEnded(); }

// While a box is open, index and generations are ignored and it just comes forward; another pet's
// tree needs the box closed first. A box the user ended stays in the TreeBox until the next call
// here drops it.
void ShowFamilyTree(int index, int generations)
{
    TreeBox& t = Tree();
    if (index < 0) {
        StorePosition();
        t.dialog.reset();
        t.fallback.reset();
        return;
    }
    if (t.dialog && t.dialog->HasEnded()) t.dialog.reset();
    if (t.dialog) {
        t.dialog->Show(false, true);
        return;
    }
    if (index >= KoviInfo::s_AdoptedPetKoviInfo.GetCount()) return;
    const KoviInfo* record = KoviInfo::s_AdoptedPetKoviInfo[index].get();
    if (!record || !record->ancestry) return;
    XDialogTemplate layout;
    if (!FindDialogTemplate(kTreeTemplate, layout)) return;
    t.index = index;
    t.geometry = MeasureTree(std::min(generations, TreeGenerations(record->ancestry.get())), TreeBoxTextHeight());
    platform::Trace(platform::kTraceShell, "Family tree of %d: %d generations", index, t.geometry.generations);
    t.scroll = XPoint(0, 0);
    t.fallback = LoadDefaultPortrait();
    t.dialog = XDialog::CreateModeless(layout, [](XDialog& d, XDialogEvent e, int id) {
        TreeBox& t = Tree();
        const XRect panel = d.ItemRect(kPanel);
        // Scrolling stops where the tree's far edge meets the panel's; a tree smaller than the
        // panel gets range 0. A 606 by 816 tree in a 400 by 300 panel gives 206 and 516.
        const int rangeX = std::max(0, t.geometry.width - panel.Width());
        const int rangeY = std::max(0, t.geometry.height - panel.Height());
        switch (e) {
        case XDialogEvent::kInit:
            d.SetScrollRange(kHorizontal, 0, rangeX);
            d.SetScrollRange(kVertical, 0, rangeY);
            // The pet sits halfway down.
            t.scroll = XPoint(0, rangeY / 2);
            d.SetScrollPos(kVertical, t.scroll.y);
            if (CDlgGlobals* dlg = Get_DlgGlobals()) {
                const XRect place = PlaceTreeWindow(dlg->mFamilyTreePosition, WorkArea());
                d.MoveTo(XPoint(place.left, place.top));
            }
            return true;
        case XDialogEvent::kScroll: {
            const bool across = id == kHorizontal;
            int& position = across ? t.scroll.x : t.scroll.y;
            const int page = across ? panel.Width() : panel.Height();
            const XScrollRequest& request = d.ScrollRequest();
            switch (request.code) {
            case XScrollCode::kLineLeft: position -= kLine; break;
            case XScrollCode::kLineRight: position += kLine; break;
            case XScrollCode::kPageLeft: position -= page; break;
            case XScrollCode::kPageRight: position += page; break;
            case XScrollCode::kThumbTrack: position = request.thumb; break;
            }
            position = std::clamp(position, 0, across ? rangeX : rangeY);
            d.SetScrollPos(id, position);
            return true;
        }
        case XDialogEvent::kPaint: {
            XDrawPort* port = d.Port();
            if (!port || t.index >= KoviInfo::s_AdoptedPetKoviInfo.GetCount()) return false;
            // Looked up afresh at each paint because the adopted list may change while the box is
            // open; a pet without a record or ancestry leaves the panel plain white.
            const KoviInfo* pet = KoviInfo::s_AdoptedPetKoviInfo[t.index].get();
            const XRect where = d.ItemPortRect(kPanel);
            port->XFillRect(where, CXRGBColor(255, 255, 255));
            if (!pet || !pet->ancestry) return false;
            PaintFamilyTree(*port, where, *pet->ancestry, t.geometry, t.scroll, t.fallback.get());
            return false;
        }
        case XDialogEvent::kClose:
        case XDialogEvent::kCommand:
            if (e == XDialogEvent::kClose || id == 1 || id == 2) {
                StorePosition();
                d.End(0);
                return true;
            }
            return false;
        default: return false;
        }
    }, index);
    // Shown on the first press, taking the keys for its arrows and page keys.
    if (t.dialog) t.dialog->Show(false, true);
}
