#include "Engine/XCursor.h"

XCursor* XCursor::theirCursor = nullptr;

// The cursor's types and animation come with the cursor.
void XCursor::JumpCutToCursor(int, bool) {}
