// The game's cursor: so far only what the shell asks of it.
#pragma once

class XCursor {
public:
    // Shows cursor type `type` at once, without its animation; `forget` drops an overriding type.
    void JumpCutToCursor(int type, bool forget = false);

    // Null until the game's global data makes it.
    static XCursor* theirCursor;
};
