// The base of every object that stands on the stage (toys, furniture, pets, the mouse). So far it carries only
// what the shell and the stage ask of every sprite: its kind, its session identifier, its popup choice and its
// drawing.
#pragma once
#include "Engine/stage/XSprite.h"

#include <cstdint>

class VrelSprite : public XSprite {
public:
    VrelSprite() = default;
    VrelSprite(const VrelSprite&) = delete;
    VrelSprite& operator=(const VrelSprite&) = delete;
    ~VrelSprite() override;

    bool GetIsVrel() const override { return true; }
    // The ball model or filmstrip draws itself in the classes above; the plain object shows nothing.
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;
    // The choice (0 to 13) made in the popup menu this sprite opened.
    virtual void SetColor(int) {}
    // The choice shown as current when this sprite's popup menu opens; -1 for none.
    virtual int GetColor() const { return -1; }

    // Unique among live sprites and adopted pets; -1 (65535) until one is given.
    int16_t GetSessionID() const { return mSessionID; }
    void SetSessionID(int16_t id) { mSessionID = id; }

private:
    int16_t mSessionID = -1;
};

// A session identifier no registered sprite uses: the first free one counting up from start.
int16_t GetNewSessionID(int16_t start);
