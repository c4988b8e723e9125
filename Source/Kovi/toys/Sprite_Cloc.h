// A clock toy whose face shows the local time with an hour and a minute hand drawn over its art. Let go over a
// wall of the scene it hangs there; elsewhere it lies as an ordinary toy. Which it is, is kept per clock.
#pragma once
#include "Kovi/toys/ToySprite.h"

class Sprite_Cloc : public ToySprite {
public:
    Sprite_Cloc();
    ~Sprite_Cloc() override;

    void InitToyExtraCode(bool isNew, Host* host) override;
    void RunUpdate() override;
    void RunClicksDropped(const char* group, const char* resting) override;
    void FixRects(bool force) override;
    void RemInHostExtraCode(Host& host, const char* grabbed, const char* resting) override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;

    // The operation this class adds: the hands, in palette colour 244.
    virtual void DrawFace(XDrawPort& port);

    // Where the hands end for a face and a time (hours 0 to 23 count like 0 to 11).
    struct Hands {
        XPoint centre, minute, hour;
    };
    static Hands HandsAt(const XRect& face, int hours, int minutes);

    bool GetHanging() const { return !GetPhysical(); }
    const XRect& GetFaceRect() const { return mFace; }

    static constexpr int kHandColour = 244;

private:
    void Hang();
    // The region of walls things hang on takes the clock's rectangle.
    bool WallTakes(const XRect& r) const;

    XRect mFace;
};
