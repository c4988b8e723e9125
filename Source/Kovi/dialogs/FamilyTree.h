// A pet's family tree as a scrolling panel: the pet's box on the left, each parent's box to the right of its
// child, the first parent above, the second below, up to eight generations.
#pragma once
#include "Platform/XGeometry.h"

#include <cstdint>
#include <memory>

class AncestryInfo;
class XDrawPort;

constexpr int kMostTreeGenerations = 8;

// Generations the tree of this node can show, its own included: its depth, at most eight.
int TreeGenerations(const AncestryInfo* root);

// The family tree button's menu for a tree of that many generations (as TreeGenerations answers): an item per
// generation count from 2 up, command kFirstGenerationsItem + count - 1; a tree of one generation gets the one
// item "No Family History", greyed. The caller destroys it.
constexpr int kFirstGenerationsItem = 28000;
uint32_t MakeGenerationsMenu(int generations);

struct TreeGeometry {
    int generations = 1;
    int boxHeight = 0; // the text's
    int unit = 0;      // half the space between the two parents of the oldest generation shown
    int width = 0;     // the whole tree's
    int height = 0;
};
// The tree's size for that many generations with box text `textHeight` pixels high.
TreeGeometry MeasureTree(int generations, int textHeight);
// The text height of a box (four lines of the dialog font).
int TreeBoxTextHeight();

// Paints the tree into `panel` of `port`, the panel's top-left showing the tree's point `scroll`; a box is drawn
// only when it meets the panel, nothing outside it. Portraits come from the adopted pets of the same identity,
// else `defaultPortrait` (may be null). Answers the number of boxes drawn.
int PaintFamilyTree(XDrawPort& port, const XRect& panel, const AncestryInfo& root, const TreeGeometry& geometry,
                    XPoint scroll, const XDrawPort* defaultPortrait);

// The portrait of an ancestor that has none of its own (bitmap 509 of our content); null when it is missing.
std::unique_ptr<XDrawPort> LoadDefaultPortrait();

// Where the tree window goes: its stored place moved (and shrunk when it must be) onto the work area.
XRect PlaceTreeWindow(const XRect& stored, const XRect& workArea);

// Opens the tree of adopted pet `index` with that many generations in a box of its own, or brings the open one
// forward; ShowFamilyTree(-1, 0) closes it.
void ShowFamilyTree(int index, int generations);
bool FamilyTreeIsOpen();
