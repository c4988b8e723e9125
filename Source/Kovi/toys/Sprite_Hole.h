// A hole a pet digs in the ground, and the earth that flies from it. The hole deepens with each dig and shrinks
// with each fill ("HoleA" of "\Art\Sprites\Hole\Hole_KIND.spr"); what is dropped or put into an open hole stays
// buried until the hole is dug again. The earth is a small ball-model clump ("\KviFiles\Dirt\Dirt.lnz") that flies
// out of a dig and back into a fill, then lies unseen until the next.
#pragma once
#include "Kovi/toys/ToySprite3D.h"
#include "Kovi/world/VrelSprite.h"

#include <string>

class Sprite_Hole : public VrelSprite {
public:
    static constexpr uint16_t kClassID = 207;
    // What pets know a hole by (adjective Toyz).
    static constexpr int kToyzHole = 16;

    uint16_t GetClassID() const override { return kClassID; }
    // Takes a record of the session identifier and the hole's name ("D1", "G1", "S1": its kind of ground), shows
    // the shallowest picture at the point and joins the world as a container. A kind without art (or whose name
    // is not one plain name) makes a hole that is never seen.
    void InitHole(int16_t id, const XPoint& point, const char* name);

    const std::string& GetHoleType() const { return mHoleType; }
    const XPoint& GetPlace() const { return mPlace; }
    // Digs (true: one picture deeper, and what was buried comes up) or fills (false: one picture shallower; at 0
    // the hole is filled and unseen).
    virtual void Dig(bool dig);
    int GetDepth() const { return mDepth; }
    int GetMostDepth() const { return mMostDepth; }

    // A toy dropped over an open hole falls in.
    EDrop GetDropTest(const VrelSprite& dropped) const override;
    bool MoveVrelInside(VrelSprite& sprite, VrelSprite* from) override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;

private:
    void ShowDepth();

    std::string mHoleType;
    XPoint mPlace;
    int mFirstFrame = -1;
    int mDepth = 0;
    int mMostDepth = 0;
};

class Sprite_Dirt : public ToySprite3D {
public:
    static constexpr uint16_t kClassID = 203;
    // Frames a clump of earth flies.
    static constexpr int kFlightFrames = 8;

    uint16_t GetClassID() const override { return kClassID; }
    // Takes a record named "Dirt" with the session identifier; `name` is the kind of earth ("Grass", "Sand",
    // "Dirt"). Lies unseen at the point and joins the world.
    void InitDirt(int16_t id, const XPoint& point, const char* name);

    const std::string& GetDirtType() const { return mDirtType; }
    const XPoint& GetPlace() const { return mPlace; }
    // Earth thrown from `from` away along `angle` (256ths of a turn), or thrown back into the hole: it ends where
    // a dig started.
    virtual void DoDirtDigsAnimation(XPoint from, int angle);
    virtual void DoDirtFillAnimation(XPoint to, int angle);
    // Frames left of the flight; 0 while the earth lies unseen.
    int GetFlightLeft() const { return mFlightLeft; }

    void RunUpdate() override;
    void Draw(XRect* clip, XRect* where, XDrawPort* port, EStackDraw e) override;

private:
    void Fly(XPoint from, int angle, int speed, int lift);

    std::string mDirtType;
    XPoint mPlace;
    int mFlightLeft = 0;
    double mX = 0, mY = 0, mVX = 0, mVY = 0;
};
