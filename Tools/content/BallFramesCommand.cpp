// kovi5-content ballframes ROOT: writes the frame data of our default cat and dog (\KviFiles\Cat\Cat.bhd with its
// group files Cat0.bdt ..., and the same for Dog) from procedural models on the fixed 67-ball numbering, and the
// mice's (\KviFiles\Mouse\Mouse.bhd) on a 16-ball numbering of their own, then loads every frame back through the
// engine and compares it with what was meant.
// kovi5-content ballframes --seeds DIR: small header and group files for the fuzz corpora.
//
// The models face the viewer (-z) with y down and the pet's left at +x, so an unturned ball faces the same way
// as a paint ball's direction is written; a turn of 64 shows the left side. All sums are integer, so every run
// writes the same bytes.
#include "ContentCommand.h"

#include "Engine/core/XApex.h"
#include "Engine/core/XMath.h"
#include "Model/balls/XGlomz.h"
#include "Model/balls/XGlomzData.h"
#include "Model/description/XSpeciesInfo.h"
#include "Platform/PathResolver.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Vec = XTVector3<int32_t>;
constexpr int kBalls = XSpeciesInfo::kSpeciesBalls;
// The ball both species' mapping gives for the front paws' hold (no node of its own, never drawn).
constexpr int kPawBall = 66;

struct Ball {
    Vec p;
    int rx = 0, ry = 0, rz = 0;
};

struct Frame {
    std::vector<Ball> balls;
    std::vector<BallSizeChange> changes;
};

struct FrameSet {
    std::vector<int16_t> sizes;
    std::vector<Frame> frames;
    std::vector<int> groupEnds;
    int firstFrame = 0;
    int stand = 0;
};

int64_t Sin(int a) { return theSinTablePtr[((a + 128) & 255) - 128]; }

// ---- the rig of one species: rest positions, sizes and the ball numbers the poses move

struct Leg {
    // Top to bottom; the last is the paw, the toes hang on it.
    std::vector<int> chain;
    std::vector<int> toes;
};

struct Rig {
    ESpecies species;
    std::vector<Ball> rest;
    std::vector<int16_t> sizes;
    int chest, belly, rump, neck, head;
    std::vector<int> tail;
    std::vector<int> tongue;
    Leg frontLeft, frontRight, hindLeft, hindRight;
    int ground;
    // The lower jaw and the ears (base to tip, the left ear first).
    int jaw;
    std::vector<int> ears;

    bool IsHead(int ball) const
    {
        return XSpeciesInfo::IsHeadArea(XSpeciesInfo::GetSpeciesBodyAreas(species)[ball]);
    }
};

struct Placer {
    Rig& rig;
    void operator()(int ball, int x, int y, int z, int size) const
    {
        rig.rest[size_t(ball)].p = Vec(x, y, z);
        rig.sizes[size_t(ball)] = int16_t(size);
    }
    // A left-side ball and its mirror on the right.
    void Pair(int left, int right, int x, int y, int z, int size) const
    {
        (*this)(left, x, y, z, size);
        (*this)(right, -x, y, z, size);
    }
    void Toes(const std::array<int, 3>& toes, const Vec& paw, int size) const
    {
        const int side = paw.x >= 0 ? 1 : -1;
        (*this)(toes[0], paw.x + 4 * side, paw.y + 3, paw.z - 5, size);
        (*this)(toes[1], paw.x, paw.y + 3, paw.z - 6, size);
        (*this)(toes[2], paw.x - 4 * side, paw.y + 3, paw.z - 5, size);
    }
};

Rig MakeCat()
{
    Rig r{kSpeciesCat, std::vector<Ball>(kBalls), std::vector<int16_t>(kBalls, 0), 6, 2, 3, 36, 24,
          {43, 44, 45, 46, 47, 48}, {55, 56}, {{38, 12, 63, 22}, {16, 17, 18}}, {{39, 13, 64, 23}, {19, 20, 21}},
          {{25, 32, 0, 41, 34}, {49, 50, 51}}, {{26, 33, 1, 42, 35}, {52, 53, 54}}, 58, 7, {8, 9, 10, 11}};
    const Placer put{r};
    put(6, 0, -4, -34, 34);
    put(2, 0, 0, 0, 36);
    put(3, 0, -4, 34, 34);
    put(36, 0, -24, -50, 24);
    const Vec h(0, -44, -60);
    put(24, h.x, h.y, h.z, 34);
    put(40, 0, h.y + 8, h.z - 14, 15);
    put(29, 0, h.y + 10, h.z - 18, 11);
    put(37, 0, h.y + 4, h.z - 22, 6);
    put(7, 0, h.y + 15, h.z - 13, 10);
    put.Pair(30, 31, 5, h.y + 10, h.z - 17, 9);
    put.Pair(4, 5, 11, h.y + 7, h.z - 6, 14);
    put.Pair(14, 15, 8, h.y - 4, h.z - 13, 9);
    put.Pair(27, 28, 9, h.y - 4, h.z - 16, 6);
    // Upright ears: a wide base on the head and a small tip well above it.
    put.Pair(8, 10, 10, h.y - 16, h.z - 1, 12);
    put.Pair(9, 11, 12, h.y - 25, h.z - 1, 7);
    put(55, 0, h.y + 13, h.z - 15, 0);
    put(56, 0, h.y + 14, h.z - 19, 0);
    // Whisker ends: no size, the whiskers are drawn to them.
    const Vec pad(5, h.y + 10, h.z - 17);
    put.Pair(57, 60, pad.x + 16, pad.y - 5, pad.z - 6, 0);
    put.Pair(58, 61, pad.x + 18, pad.y, pad.z - 4, 0);
    put.Pair(59, 62, pad.x + 16, pad.y + 5, pad.z - 2, 0);
    // Front legs hang from the chest, the paws under the shoulders.
    put.Pair(38, 39, 12, 6, -32, 20);
    put.Pair(12, 13, 12, 24, -34, 13);
    put.Pair(63, 64, 12, 38, -36, 11);
    put.Pair(22, 23, 12, 52, -38, 12);
    put.Toes({16, 17, 18}, r.rest[22].p, 6);
    put.Toes({19, 20, 21}, r.rest[23].p, 6);
    // Hind legs: the knee forward, the hock back, the paw under the hip.
    put.Pair(25, 26, 12, 2, 32, 22);
    put.Pair(32, 33, 13, 18, 26, 18);
    put.Pair(0, 1, 13, 32, 36, 11);
    put.Pair(41, 42, 13, 43, 40, 10);
    put.Pair(34, 35, 13, 52, 35, 12);
    put.Toes({49, 50, 51}, r.rest[34].p, 6);
    put.Toes({52, 53, 54}, r.rest[35].p, 6);
    // The tail rises behind in a curve.
    const int tail[6][3] = {{-8, 48, 10}, {-16, 58, 9}, {-26, 64, 9}, {-37, 67, 8}, {-48, 67, 8}, {-58, 64, 7}};
    for (int i = 0; i < 6; ++i) put(43 + i, 0, tail[i][0], tail[i][1], tail[i][2]);
    return r;
}

Rig MakeDog()
{
    Rig r{kSpeciesDog, std::vector<Ball>(kBalls), std::vector<int16_t>(kBalls, 0), 50, 48, 49, 54, 52,
          {57, 58, 59, 60, 61, 62}, {63, 64}, {{18, 7, 23, 13}, {9, 10, 11}}, {{42, 31, 47, 37}, {33, 34, 35}},
          {{19, 16, 0, 12}, {20, 21, 22}}, {{43, 40, 24, 36}, {44, 45, 46}}, 66, 51, {6, 4, 5, 30, 28, 29}};
    const Placer put{r};
    put(50, 0, -4, -36, 38);
    put(48, 0, 0, 0, 36);
    put(49, 0, -4, 36, 34);
    put(54, 0, -26, -52, 26);
    const Vec h(0, -48, -62);
    put(52, h.x, h.y, h.z, 32);
    put(53, 0, h.y + 6, h.z - 12, 18);
    put(56, 0, h.y + 7, h.z - 21, 15);
    put(55, 0, h.y + 4, h.z - 29, 9);
    put(51, 0, h.y + 13, h.z - 19, 11);
    put.Pair(15, 39, 9, h.y + 7, h.z - 6, 14);
    put.Pair(17, 41, 5, h.y + 12, h.z - 17, 9);
    put.Pair(8, 32, 7, h.y - 5, h.z - 13, 9);
    put.Pair(14, 38, 8, h.y - 5, h.z - 16, 6);
    put.Pair(1, 25, 5, h.y - 10, h.z - 12, 5);
    put.Pair(2, 26, 8, h.y - 11, h.z - 11, 5);
    put.Pair(3, 27, 11, h.y - 10, h.z - 9, 5);
    // Hound ears hang from the top of the head.
    put.Pair(6, 30, 12, h.y - 10, h.z - 2, 13);
    put.Pair(4, 28, 16, h.y, h.z - 1, 13);
    put.Pair(5, 29, 17, h.y + 10, h.z, 11);
    put(63, 0, h.y + 13, h.z - 20, 0);
    put(64, 0, h.y + 15, h.z - 25, 0);
    put.Pair(18, 42, 13, 6, -34, 22);
    put.Pair(7, 31, 13, 26, -36, 15);
    put.Pair(23, 47, 13, 44, -37, 12);
    put.Pair(13, 37, 13, 59, -39, 13);
    put.Toes({9, 10, 11}, r.rest[13].p, 7);
    put.Toes({33, 34, 35}, r.rest[37].p, 7);
    put.Pair(19, 43, 13, 2, 34, 26);
    put.Pair(16, 40, 14, 22, 28, 20);
    put.Pair(0, 24, 14, 40, 40, 12);
    put.Pair(12, 36, 14, 59, 36, 13);
    put.Toes({20, 21, 22}, r.rest[12].p, 7);
    put.Toes({44, 45, 46}, r.rest[36].p, 7);
    const int tail[6][3] = {{-10, 50, 10}, {-18, 60, 9}, {-28, 66, 8}, {-38, 70, 7}, {-48, 72, 6}, {-57, 72, 5}};
    for (int i = 0; i < 6; ++i) put(57 + i, 0, tail[i][0], tail[i][1], tail[i][2]);
    return r;
}

// ---- posing: turns of groups of balls about a pivot

enum Axis { kX, kY };

void Turn(std::vector<Ball>& balls, const std::vector<int>& which, const Vec& pivot, Axis axis, int angle)
{
    if (angle == 0) return;
    for (int ball : which) {
        Ball& b = balls[size_t(ball)];
        Vec v = b.p - pivot;
        XGlomz::sRotatePoint(v, axis == kY ? angle : 0, 0, axis == kX ? angle : 0, 0);
        b.p = pivot + v;
        (axis == kX ? b.rx : b.ry) += angle;
    }
}

std::vector<int> Below(const Leg& leg, size_t from)
{
    std::vector<int> balls(leg.chain.begin() + long(from), leg.chain.end());
    balls.insert(balls.end(), leg.toes.begin(), leg.toes.end());
    return balls;
}

std::vector<int> HeadBalls(const Rig& r)
{
    std::vector<int> balls;
    for (int ball = 0; ball < kBalls; ++ball)
        if (r.IsHead(ball) && ball != r.neck) balls.push_back(ball);
    return balls;
}

// Swings a leg from its top joint and bends it at the next one; a bend lifts the paw.
void SwingLeg(std::vector<Ball>& balls, const Leg& leg, int swing, int bend)
{
    const Vec top = balls[size_t(leg.chain[0])].p;
    Turn(balls, Below(leg, 1), top, kX, swing);
    const Vec joint = balls[size_t(leg.chain[1])].p;
    Turn(balls, Below(leg, 2), joint, kX, bend);
}

Frame Stand(const Rig& r) { return Frame{r.rest, {}}; }

Frame HeadTurn(const Rig& r, int angle)
{
    Frame f = Stand(r);
    Turn(f.balls, HeadBalls(r), f.balls[size_t(r.neck)].p, kY, angle);
    return f;
}

Frame TongueOut(const Rig& r)
{
    Frame f = Stand(r);
    f.changes = {{int16_t(r.tongue[0]), 7}, {int16_t(r.tongue[1]), 6}};
    // The tongue hangs a little below the mouth.
    f.balls[size_t(r.tongue[1])].p.y += 3;
    return f;
}

Frame Walk(const Rig& r, int step, int steps)
{
    Frame f = Stand(r);
    const int phase = step * 256 / steps;
    const int swingAmount = 18, bendAmount = 26;
    auto swing = [&](int offset) { return int(swingAmount * Sin(phase + offset) / 256); };
    // The leg that swings forward lifts its paw on the way.
    auto lift = [&](int offset) { return int(bendAmount * std::max<int64_t>(0, Sin(phase + offset + 64)) / 256); };
    SwingLeg(f.balls, r.frontLeft, swing(0), -lift(0));
    SwingLeg(f.balls, r.frontRight, swing(128), -lift(128));
    SwingLeg(f.balls, r.hindLeft, swing(128), lift(128) / 2);
    SwingLeg(f.balls, r.hindRight, swing(0), lift(0) / 2);
    // The body rides a little higher between steps; the head nods and the tail sways.
    const int bob = int(2 * Sin(2 * phase) / 256);
    for (int ball = 0; ball < kBalls; ++ball) {
        bool leg = false;
        for (const Leg* l : {&r.frontLeft, &r.frontRight, &r.hindLeft, &r.hindRight})
            for (int b : Below(*l, 1)) leg = leg || b == ball;
        if (!leg) f.balls[size_t(ball)].p.y -= bob;
    }
    Turn(f.balls, HeadBalls(r), f.balls[size_t(r.neck)].p, kX, int(3 * Sin(2 * phase) / 256));
    Turn(f.balls, r.tail, f.balls[size_t(r.rump)].p, kY, int(10 * Sin(phase) / 256));
    return f;
}

// The seated pose: the trunk pivots about the shoulders so the rump sinks to the ground, the head stays
// nearly level, the front legs stand straight and the hind legs fold beside the rump.
Frame Seated(const Rig& r)
{
    Frame f = Stand(r);
    const int tilt = 24;
    const Vec shoulders = f.balls[size_t(r.frontLeft.chain[0])].p;
    const Vec pivot(0, shoulders.y, shoulders.z);
    std::vector<int> trunk;
    for (int ball = 0; ball < kBalls; ++ball) {
        bool front = false;
        for (const Leg* l : {&r.frontLeft, &r.frontRight})
            for (int b : Below(*l, 0)) front = front || b == ball;
        if (!front) trunk.push_back(ball);
    }
    Turn(f.balls, trunk, pivot, kX, tilt);
    Turn(f.balls, HeadBalls(r), f.balls[size_t(r.neck)].p, kX, -tilt * 3 / 4);
    Turn(f.balls, r.tail, f.balls[size_t(r.rump)].p, kX, tilt);
    for (const Leg* l : {&r.hindLeft, &r.hindRight}) {
        const std::vector<int>& c = l->chain;
        const Vec hip = f.balls[size_t(c[0])].p;
        const int side = hip.x >= 0 ? 1 : -1;
        const Vec paw(hip.x, r.ground - 6, hip.z - 14);
        const Vec hock(hip.x, r.ground - 6, hip.z + 4);
        const Vec knee(hip.x + side, hip.y + 10, hip.z - 14);
        f.balls[size_t(c[1])].p = knee;
        if (c.size() == 5) {
            f.balls[size_t(c[2])].p = Vec((knee.x + hock.x) / 2, (knee.y + hock.y) / 2, (knee.z + hock.z) / 2 + 2);
            f.balls[size_t(c[3])].p = hock;
        } else {
            f.balls[size_t(c[2])].p = hock;
        }
        f.balls[size_t(c.back())].p = paw;
        for (size_t i = 1; i < c.size(); ++i) f.balls[size_t(c[i])].rx = 0;
        const int toeX[3] = {4 * side, 0, -4 * side}, toeZ[3] = {-5, -6, -5};
        for (size_t t = 0; t < l->toes.size(); ++t) {
            f.balls[size_t(l->toes[t])].p = Vec(paw.x + toeX[t], paw.y + 3, paw.z + toeZ[t]);
            f.balls[size_t(l->toes[t])].rx = 0;
        }
    }
    return f;
}

// Held up by the scruff: the body hangs below the neck with the legs and tail dangling, the head nearly level;
// `sway` swings the legs a little.
Frame Hanging(const Rig& r, int sway)
{
    Frame f = Stand(r);
    const int drop = 56;
    const Vec neck = f.balls[size_t(r.neck)].p;
    std::vector<int> body;
    for (int ball = 0; ball < kBalls; ++ball)
        if (!r.IsHead(ball)) body.push_back(ball);
    Turn(f.balls, body, neck, kX, drop);
    // The legs fall back to hang straight down from the shoulders and hips.
    SwingLeg(f.balls, r.frontLeft, -drop + sway, 4);
    SwingLeg(f.balls, r.frontRight, -drop - sway, 4);
    SwingLeg(f.balls, r.hindLeft, -drop - sway, -4);
    SwingLeg(f.balls, r.hindRight, -drop + sway, -4);
    Turn(f.balls, r.tail, f.balls[size_t(r.rump)].p, kX, -drop / 2);
    return f;
}

// Lays a leg out through a bend point: the joint below the top goes to `bend`, the paw to `paw`, the joints
// between them on the line joining the two; the toes keep their places about the paw.
void PlaceLeg(std::vector<Ball>& balls, const Leg& leg, const Vec& bend, const Vec& paw)
{
    const std::vector<int>& c = leg.chain;
    const int side = balls[size_t(c[0])].p.x >= 0 ? 1 : -1;
    const size_t last = c.size() - 1;
    for (size_t i = 1; i <= last; ++i) {
        const int t = int(i - 1), n = int(last - 1);
        balls[size_t(c[i])].p = Vec(bend.x + (paw.x - bend.x) * t / n, bend.y + (paw.y - bend.y) * t / n,
                                    bend.z + (paw.z - bend.z) * t / n);
        balls[size_t(c[i])].rx = 0;
    }
    const int toeX[3] = {4 * side, 0, -4 * side}, toeZ[3] = {-5, -6, -5};
    for (size_t t = 0; t < leg.toes.size(); ++t) {
        balls[size_t(leg.toes[t])].p = Vec(paw.x + toeX[t], paw.y + 3, paw.z + toeZ[t]);
        balls[size_t(leg.toes[t])].rx = 0;
    }
}

bool InLeg(const Rig& r, int ball, size_t from)
{
    for (const Leg* l : {&r.frontLeft, &r.frontRight, &r.hindLeft, &r.hindRight})
        for (int b : Below(*l, from))
            if (b == ball) return true;
    return false;
}

// How far the trunk sinks when the belly rests on the floor.
int LyingDrop(const Rig& r) { return r.ground - 22; }

// Lying down: the trunk on the floor, the head held up, the forelegs stretched out in front along the floor,
// the hind legs folded beside the belly and the tail lying behind.
Frame Lying(const Rig& r)
{
    Frame f = Stand(r);
    const int drop = LyingDrop(r);
    for (int ball = 0; ball < kBalls; ++ball) {
        if (InLeg(r, ball, 1)) continue;
        f.balls[size_t(ball)].p.y += r.IsHead(ball) && ball != r.neck ? drop * 2 / 3 : drop;
    }
    const int floor = r.ground - 6;
    for (const Leg* l : {&r.frontLeft, &r.frontRight}) {
        const Vec top = f.balls[size_t(l->chain[0])].p;
        PlaceLeg(f.balls, *l, Vec(top.x, floor - 6, top.z + 2), Vec(top.x, floor, top.z - 26));
    }
    for (const Leg* l : {&r.hindLeft, &r.hindRight}) {
        const Vec hip = f.balls[size_t(l->chain[0])].p;
        const int side = hip.x >= 0 ? 1 : -1;
        PlaceLeg(f.balls, *l, Vec(hip.x + 6 * side, floor - 8, hip.z - 16), Vec(hip.x + 8 * side, floor, hip.z - 2));
    }
    const Vec rump = f.balls[size_t(r.rump)].p;
    for (size_t i = 0; i < r.tail.size(); ++i) {
        const int n = int(i) + 1;
        f.balls[size_t(r.tail[i])].p = Vec(n * n / 2, floor - 4, rump.z + 14 + n * 9);
        f.balls[size_t(r.tail[i])].rx = 0;
    }
    return f;
}

// Asleep, curled: lying with the head sunk onto the forepaws and turned a little aside, the tail drawn round
// the body. `breath` raises the flank for the in-breath.
Frame Curled(const Rig& r, int breath)
{
    Frame f = Lying(r);
    const int floor = r.ground - 6;
    const Vec neck = f.balls[size_t(r.neck)].p;
    const std::vector<int> head = HeadBalls(r);
    const Vec headCentre = f.balls[size_t(r.head)].p;
    const int sink = floor - r.sizes[size_t(r.head)] / 2 - headCentre.y;
    for (int ball : head) f.balls[size_t(ball)].p.y += sink;
    Turn(f.balls, head, Vec(neck.x, neck.y + sink, neck.z), kY, 20);
    f.balls[size_t(r.neck)].p.y += sink / 2;
    for (size_t i = 0; i < r.tail.size(); ++i) {
        const int n = int(i);
        // Round the right flank towards the forepaws.
        f.balls[size_t(r.tail[i])].p = Vec(-(24 + n * 3), floor - 4, 36 - n * 14);
    }
    for (int ball : {r.chest, r.belly, r.rump}) f.balls[size_t(ball)].p.y -= breath;
    return f;
}

// Crouched to stalk: the body low and level, the head low and forward, the legs bent under it.
Frame Crouch(const Rig& r)
{
    Frame f = Stand(r);
    const int drop = LyingDrop(r) / 2;
    for (int ball = 0; ball < kBalls; ++ball)
        if (!InLeg(r, ball, 1)) f.balls[size_t(ball)].p.y += drop;
    for (int ball : HeadBalls(r)) f.balls[size_t(ball)].p.z -= 4;
    for (const Leg* l : {&r.frontLeft, &r.frontRight}) {
        const Vec top = f.balls[size_t(l->chain[0])].p, paw = r.rest[size_t(l->chain.back())].p;
        PlaceLeg(f.balls, *l, Vec(top.x, (top.y + paw.y) / 2, top.z + 12), paw);
    }
    for (const Leg* l : {&r.hindLeft, &r.hindRight}) {
        const Vec hip = f.balls[size_t(l->chain[0])].p, paw = r.rest[size_t(l->chain.back())].p;
        PlaceLeg(f.balls, *l, Vec(hip.x, (hip.y + paw.y) / 2, hip.z - 14), paw);
    }
    // The tail held low and straight out behind.
    const Vec rump = f.balls[size_t(r.rump)].p;
    for (size_t i = 0; i < r.tail.size(); ++i) {
        f.balls[size_t(r.tail[i])].p = Vec(0, rump.y - 4 + int(i), rump.z + 14 + int(i) * 9);
        f.balls[size_t(r.tail[i])].rx = 0;
    }
    return f;
}

// The play bow: the forelegs flat on the floor, the chest low, the rump and tail high on straight hind legs.
Frame PlayBow(const Rig& r)
{
    Frame f = Stand(r);
    const int tilt = -18;
    const Vec hips = f.balls[size_t(r.hindLeft.chain[0])].p;
    std::vector<int> trunk;
    for (int ball = 0; ball < kBalls; ++ball)
        if (!InLeg(r, ball, 1)) trunk.push_back(ball);
    Turn(f.balls, trunk, Vec(0, hips.y, hips.z), kX, tilt);
    Turn(f.balls, HeadBalls(r), f.balls[size_t(r.neck)].p, kX, -tilt * 3 / 4);
    Turn(f.balls, r.tail, f.balls[size_t(r.rump)].p, kX, -12);
    const int floor = r.ground - 6;
    for (const Leg* l : {&r.frontLeft, &r.frontRight}) {
        const Vec top = f.balls[size_t(l->chain[0])].p;
        PlaceLeg(f.balls, *l, Vec(top.x, floor - 6, top.z + 4), Vec(top.x, floor, top.z - 24));
    }
    return f;
}

// Sniffing the ground: the neck stretched down and forward so the nose nearly touches the floor, the
// forelegs a little bent.
Frame Sniff(const Rig& r)
{
    Frame f = Stand(r);
    const int drop = LyingDrop(r) / 4;
    for (int ball = 0; ball < kBalls; ++ball)
        if (!InLeg(r, ball, 1) && f.balls[size_t(ball)].p.z < 0) f.balls[size_t(ball)].p.y += drop;
    const std::vector<int> head = HeadBalls(r);
    std::vector<int> neckAndHead = head;
    neckAndHead.push_back(r.neck);
    Turn(f.balls, neckAndHead, f.balls[size_t(r.chest)].p, kX, -60);
    // The head tips back towards level so the nose, not the crown, meets the floor.
    Turn(f.balls, head, f.balls[size_t(r.neck)].p, kX, 28);
    const int floor = r.ground - 6;
    int lowest = -1000;
    for (int ball : head) lowest = std::max(lowest, f.balls[size_t(ball)].p.y + r.sizes[size_t(ball)] / 2);
    if (lowest > floor) {
        for (int ball : neckAndHead) f.balls[size_t(ball)].p.y -= lowest - floor;
    }
    for (const Leg* l : {&r.frontLeft, &r.frontRight}) {
        const Vec top = f.balls[size_t(l->chain[0])].p, paw = r.rest[size_t(l->chain.back())].p;
        PlaceLeg(f.balls, *l, Vec(top.x, (top.y + paw.y) / 2, top.z + 6), paw);
    }
    return f;
}

// One forepaw (the left) raised to swat: `reach` 0 held up and back, 1 struck out forward.
Frame PawRaised(const Rig& r, int reach)
{
    Frame f = Stand(r);
    const Vec shoulder = f.balls[size_t(r.frontLeft.chain[0])].p;
    const Vec elbow(shoulder.x, shoulder.y + 8, shoulder.z - 14 - reach * 6);
    const Vec paw(shoulder.x, shoulder.y + (reach ? 4 : -2), shoulder.z - 26 - reach * 14);
    PlaceLeg(f.balls, r.frontLeft, elbow, paw);
    // The weight shifts onto the other three legs.
    for (int ball = 0; ball < kBalls; ++ball)
        if (!InLeg(r, ball, 1)) f.balls[size_t(ball)].p.x -= 2;
    return f;
}

// Rolling: lying, then tipped over sideways about the body's long axis by `angle` (64 on the side, 128 on the
// back with the paws in the air), settled back onto the floor.
Frame Rolled(const Rig& r, int angle)
{
    Frame f = Lying(r);
    const int floor = r.ground - 6;
    const Vec pivot(0, floor - 16, 0);
    const int64_t s = Sin(angle), c = Sin(angle + 64);
    int lowest = -1000;
    for (Ball& b : f.balls) {
        const Vec v = b.p - pivot;
        b.p = pivot + Vec(int32_t((v.x * c - v.y * s) / 256), int32_t((v.x * s + v.y * c) / 256), v.z);
    }
    for (int ball = 0; ball < kBalls; ++ball)
        lowest = std::max(lowest, f.balls[size_t(ball)].p.y + r.sizes[size_t(ball)] / 2);
    for (Ball& b : f.balls) b.p.y -= lowest - floor;
    return f;
}

// What turns when the pet rears up: the trunk's balls ahead of `limitZ` and the forelegs below their tops.
std::vector<int> FrontHalf(const Rig& r, const Frame& f, int limitZ)
{
    std::vector<int> front;
    for (int ball = 0; ball < kBalls; ++ball)
        if (!InLeg(r, ball, 1) && f.balls[size_t(ball)].p.z < limitZ) front.push_back(ball);
    for (const Leg* l : {&r.frontLeft, &r.frontRight})
        for (int ball : Below(*l, 1)) front.push_back(ball);
    return front;
}

// Reared up to scratch: the trunk raised about the hips, the forepaws stretched up and forward against an
// upright surface, one (`high` 0 the left, 1 the right) a little higher than the other.
Frame Reared(const Rig& r, int high)
{
    Frame f = Stand(r);
    const Vec hips = f.balls[size_t(r.hindLeft.chain[0])].p;
    Turn(f.balls, FrontHalf(r, f, hips.z), hips, kX, 40);
    // The head stays nearly level, looking at the surface.
    Turn(f.balls, HeadBalls(r), f.balls[size_t(r.neck)].p, kX, -30);
    int side = 0;
    for (const Leg* l : {&r.frontLeft, &r.frontRight}) {
        const Vec top = f.balls[size_t(l->chain[0])].p;
        const int lift = side++ == high ? 10 : 0;
        PlaceLeg(f.balls, *l, Vec(top.x, top.y - 6 - lift / 2, top.z - 14), Vec(top.x, top.y - 24 - lift, top.z - 22));
    }
    return f;
}

Frame Between(const Frame& a, const Frame& b, int step, int steps)
{
    Frame f = a;
    for (size_t i = 0; i < f.balls.size(); ++i) {
        Ball& o = f.balls[i];
        const Ball &x = a.balls[i], &y = b.balls[i];
        o.p = Vec(x.p.x + (y.p.x - x.p.x) * step / steps, x.p.y + (y.p.y - x.p.y) * step / steps,
                  x.p.z + (y.p.z - x.p.z) * step / steps);
        o.rx = x.rx + (y.rx - x.rx) * step / steps;
        o.ry = x.ry + (y.ry - x.ry) * step / steps;
    }
    return f;
}

// ---- the pose vocabulary: the parts that move on their own (jaw, tongue, ears, tail) and the poses built from
// the ones above

std::vector<int> BodyBalls(const Rig& r)
{
    std::vector<int> balls;
    for (int ball = 0; ball < kBalls; ++ball)
        if (!InLeg(r, ball, 1)) balls.push_back(ball);
    return balls;
}

void Shift(std::vector<Ball>& balls, const std::vector<int>& which, const Vec& by)
{
    for (int ball : which) balls[size_t(ball)].p = balls[size_t(ball)].p + by;
}

// Rolls balls about the z axis through `pivot` (the pet's own long axis): positive tips the top to the pet's left.
void Roll(std::vector<Ball>& balls, const std::vector<int>& which, const Vec& pivot, int angle)
{
    const int64_t s = Sin(angle), c = Sin(angle + 64);
    for (int ball : which) {
        Ball& b = balls[size_t(ball)];
        const Vec v = b.p - pivot;
        b.p = pivot + Vec(int32_t((v.x * c - v.y * s) / 256), int32_t((v.x * s + v.y * c) / 256), v.z);
        b.rz += angle;
    }
}

void NeckAndHead(const Rig& r, std::vector<int>& out)
{
    out = HeadBalls(r);
    out.push_back(r.neck);
}

// Nose up (positive) or down about the neck.
void Nod(Frame& f, const Rig& r, int angle) { Turn(f.balls, HeadBalls(r), f.balls[size_t(r.neck)].p, kX, angle); }

// The lower jaw dropped by `open`; with `tongue` the tongue shows between the jaws, lolling by `tongue` more.
void Mouth(Frame& f, const Rig& r, int open, int tongue)
{
    Ball& jaw = f.balls[size_t(r.jaw)];
    jaw.p.y += open;
    jaw.p.z -= open / 3;
    if (tongue <= 0) return;
    f.changes = {{int16_t(r.tongue[0]), 7}, {int16_t(r.tongue[1]), 6}};
    const Vec under = jaw.p;
    f.balls[size_t(r.tongue[0])].p = Vec(under.x, under.y - 2, under.z - 2);
    f.balls[size_t(r.tongue[1])].p = Vec(under.x, under.y + tongue, under.z - 5);
}

// Ears laid back (positive) or pricked forward (negative): the tips swing about their bases.
void Ears(Frame& f, const Rig& r, int back)
{
    const size_t perEar = r.ears.size() / 2;
    for (size_t ear = 0; ear < 2; ++ear) {
        const Vec base = f.balls[size_t(r.ears[ear * perEar])].p;
        for (size_t i = 1; i < perEar; ++i) {
            Ball& b = f.balls[size_t(r.ears[ear * perEar + i])];
            b.p.z += back * int(i) / int(perEar - 1);
            b.p.y += std::abs(back) * int(i) / int(2 * (perEar - 1));
            b.p.x += (b.p.x - base.x) / 2 * (back > 0 ? 1 : 0);
        }
    }
}

// The tail swung to the pet's left (positive) or right.
void Wag(Frame& f, const Rig& r, int angle) { Turn(f.balls, r.tail, f.balls[size_t(r.rump)].p, kY, angle); }

Frame Voiced(const Rig& r, int nod, int open, int tongue, int ears)
{
    Frame f = Stand(r);
    Nod(f, r, nod);
    Mouth(f, r, open, tongue);
    Ears(f, r, ears);
    return f;
}

// At the bowl: the sniffing pose with the mouth at work, `open` the jaw, `tongue` lapping.
Frame AtBowl(const Rig& r, int open, int tongue)
{
    Frame f = Sniff(r);
    Mouth(f, r, open, tongue);
    return f;
}

// Seated, the head turned round to lick the left flank (`reach` moves it along the flank).
Frame LickFlank(const Rig& r, int reach)
{
    Frame f = Seated(r);
    std::vector<int> head;
    NeckAndHead(r, head);
    Turn(f.balls, HeadBalls(r), f.balls[size_t(r.neck)].p, kY, 72);
    Turn(f.balls, HeadBalls(r), f.balls[size_t(r.neck)].p, kX, -30);
    // Seated, the head is above the chest: it is carried round and down to the flank.
    Shift(f.balls, head, Vec(24, 16 + reach, 26 + reach * 2));
    Mouth(f, r, 2, 3);
    return f;
}

// Seated, the left forepaw raised to the mouth and licked; `lick` 0 or 1 moves the tongue along it.
Frame LickPaw(const Rig& r, int lick)
{
    Frame f = Seated(r);
    Nod(f, r, -14);
    Turn(f.balls, HeadBalls(r), f.balls[size_t(r.neck)].p, kY, 10);
    const Vec shoulder = f.balls[size_t(r.frontLeft.chain[0])].p;
    const Vec mouth = f.balls[size_t(r.jaw)].p;
    PlaceLeg(f.balls, r.frontLeft, Vec(shoulder.x, shoulder.y + 12, shoulder.z - 12),
             Vec(mouth.x + 2, mouth.y + 10, mouth.z + 4));
    Mouth(f, r, 2, 2 + lick * 3);
    return f;
}

// Seated, the left hind paw brought up to scratch behind the ear; `stroke` 0 or 1 moves it.
Frame ScratchEar(const Rig& r, int stroke)
{
    Frame f = Seated(r);
    const Vec neck = f.balls[size_t(r.neck)].p;
    Roll(f.balls, HeadBalls(r), neck, 20);
    Nod(f, r, -8);
    const Vec hip = f.balls[size_t(r.hindLeft.chain[0])].p;
    const Vec ear = f.balls[size_t(r.ears[0])].p;
    PlaceLeg(f.balls, r.hindLeft, Vec(hip.x + 14, hip.y - 4, hip.z - 20),
             Vec(ear.x + 10, ear.y + 8 + stroke * 6, ear.z + 12));
    return f;
}

// A yawn: the head up, the jaw wide, the tongue curled; `wide` 0 opening, 1 at its widest.
Frame Yawn(const Rig& r, int wide)
{
    Frame f = Seated(r);
    Nod(f, r, 12 + wide * 10);
    Mouth(f, r, 6 + wide * 6, 2);
    Ears(f, r, 4 + wide * 4);
    return f;
}

// Stretching the back: the forelegs planted, the hind legs pushed out behind, the back dipped, the head up.
Frame StretchBack(const Rig& r)
{
    Frame f = Stand(r);
    for (const Leg* l : {&r.hindLeft, &r.hindRight}) {
        const Vec hip = f.balls[size_t(l->chain[0])].p, paw = r.rest[size_t(l->chain.back())].p;
        PlaceLeg(f.balls, *l, Vec(hip.x, hip.y + 14, hip.z + 14), Vec(paw.x, paw.y, paw.z + 30));
    }
    Shift(f.balls, {r.belly}, Vec(0, 4, 0));
    Nod(f, r, 16);
    return f;
}

// Shaking off water: the trunk twisted one way, the head and ears flung the other; `side` +1 or -1.
Frame ShakeOff(const Rig& r, int side)
{
    Frame f = Stand(r);
    std::vector<int> trunk;
    for (int ball : BodyBalls(r))
        if (!r.IsHead(ball)) trunk.push_back(ball);
    Roll(f.balls, trunk, f.balls[size_t(r.belly)].p, 10 * side);
    Turn(f.balls, HeadBalls(r), f.balls[size_t(r.neck)].p, kY, -28 * side);
    Roll(f.balls, HeadBalls(r), f.balls[size_t(r.neck)].p, -24 * side);
    for (int ball : r.ears) f.balls[size_t(ball)].p.x -= 6 * side;
    Wag(f, r, 24 * side);
    return f;
}

// Sitting up to beg: the seated pose raised nearly upright, the forepaws held up and bent in front of the chest.
Frame Beg(const Rig& r, int paws)
{
    Frame f = Seated(r);
    const Vec hips = f.balls[size_t(r.hindLeft.chain[0])].p;
    std::vector<int> front = FrontHalf(r, f, hips.z - 8);
    front.erase(std::remove(front.begin(), front.end(), r.rump), front.end());
    Turn(f.balls, front, hips, kX, 30);
    Nod(f, r, -22);
    for (const Leg* l : {&r.frontLeft, &r.frontRight}) {
        const Vec top = f.balls[size_t(l->chain[0])].p;
        PlaceLeg(f.balls, *l, Vec(top.x, top.y + 8, top.z - 12), Vec(top.x, top.y + 6 - paws * 4, top.z - 4));
    }
    return f;
}

// In the air: `stretch` 0 tucked for the take-off's rise, 1 stretched out, forelegs reaching ahead and hind legs
// trailing, lifted by `lift`.
Frame Flight(const Rig& r, int stretch, int lift)
{
    Frame f = Stand(r);
    SwingLeg(f.balls, r.frontLeft, 30 * stretch + 10, -20 + 14 * stretch);
    SwingLeg(f.balls, r.frontRight, 30 * stretch + 6, -20 + 14 * stretch);
    SwingLeg(f.balls, r.hindLeft, -30 * stretch - 6, 20 - 10 * stretch);
    SwingLeg(f.balls, r.hindRight, -30 * stretch - 10, 20 - 10 * stretch);
    for (Ball& b : f.balls) b.p.y -= lift;
    Turn(f.balls, r.tail, f.balls[size_t(r.rump)].p, kX, -10);
    Ears(f, r, 6);
    return f;
}

// Landing: the forepaws down first, the body tipped forward and low, the hind legs still coming down.
Frame Landing(const Rig& r)
{
    Frame f = Crouch(r);
    for (const Leg* l : {&r.hindLeft, &r.hindRight}) {
        const Vec hip = f.balls[size_t(l->chain[0])].p, paw = r.rest[size_t(l->chain.back())].p;
        PlaceLeg(f.balls, *l, Vec(hip.x, hip.y + 6, hip.z + 10), Vec(paw.x, paw.y - 10, paw.z + 16));
    }
    Nod(f, r, 10);
    return f;
}

// Digging: the front low, one forepaw scraping back under the chest while the other reaches; `which` 0 or 1.
Frame Dig(const Rig& r, int which)
{
    Frame f = Sniff(r);
    int side = 0;
    for (const Leg* l : {&r.frontLeft, &r.frontRight}) {
        const Vec top = f.balls[size_t(l->chain[0])].p, paw = r.rest[size_t(l->chain.back())].p;
        const bool scraping = side++ == which;
        PlaceLeg(f.balls, *l, Vec(top.x, top.y + 12, top.z - (scraping ? 2 : 12)),
                 Vec(paw.x, paw.y - (scraping ? 4 : 10), paw.z + (scraping ? 14 : -14)));
    }
    return f;
}

// Carrying: the head held up and a little forward, the mouth shut on what it holds.
Frame Carry(const Rig& r)
{
    Frame f = Stand(r);
    std::vector<int> head;
    NeckAndHead(r, head);
    Shift(f.balls, head, Vec(0, -6, -4));
    Nod(f, r, 18);
    Wag(f, r, 10);
    return f;
}

// Pulling back on a tug: half sat back, the rump low over bent hind legs, the forelegs braced out ahead, the head
// low and shaking to `side`.
Frame TugBack(const Rig& r, int side)
{
    Frame f = Between(Stand(r), Seated(r), 1, 2);
    Shift(f.balls, BodyBalls(r), Vec(0, 4, 10));
    for (const Leg* l : {&r.frontLeft, &r.frontRight}) {
        const Vec top = f.balls[size_t(l->chain[0])].p, paw = r.rest[size_t(l->chain.back())].p;
        PlaceLeg(f.balls, *l, Vec(top.x, top.y + 14, top.z - 12), Vec(paw.x, paw.y, paw.z - 20));
    }
    std::vector<int> head;
    NeckAndHead(r, head);
    Shift(f.balls, head, Vec(0, 12, -4));
    Nod(f, r, -14);
    Turn(f.balls, HeadBalls(r), f.balls[size_t(r.neck)].p, kY, 16 * side);
    Ears(f, r, 6);
    return f;
}

// Reared up on the hind legs with the forepaws out to box; `strike` 0 the left forepaw out, 1 the right.
Frame Box(const Rig& r, int strike)
{
    Frame f = Reared(r, strike);
    int side = 0;
    for (const Leg* l : {&r.frontLeft, &r.frontRight}) {
        const Vec top = f.balls[size_t(l->chain[0])].p;
        const int reach = side++ == strike ? 22 : 6;
        PlaceLeg(f.balls, *l, Vec(top.x, top.y + 8, top.z - 8 - reach / 2), Vec(top.x, top.y + 4, top.z - 8 - reach));
    }
    Mouth(f, r, 4, 0);
    Ears(f, r, 8);
    return f;
}

// Lunging to nip: the body thrown forward over the forelegs, the head low and out, the jaw open.
Frame Lunge(const Rig& r)
{
    Frame f = Stand(r);
    Shift(f.balls, BodyBalls(r), Vec(0, 6, -14));
    std::vector<int> head;
    NeckAndHead(r, head);
    Shift(f.balls, head, Vec(0, 8, -12));
    for (const Leg* l : {&r.frontLeft, &r.frontRight}) {
        const Vec top = f.balls[size_t(l->chain[0])].p, paw = r.rest[size_t(l->chain.back())].p;
        PlaceLeg(f.balls, *l, Vec(top.x, top.y + 14, top.z - 8), Vec(paw.x, paw.y, paw.z - 14));
    }
    Mouth(f, r, 9, 0);
    Ears(f, r, 8);
    return f;
}

// Pinning the other down in a wrestle: the head low as when sniffing the ground, the jaw open on what it holds
// and the head shaken to `side` (+1 or -1).
Frame Pin(const Rig& r, int side)
{
    Frame f = Sniff(r);
    std::vector<int> head;
    NeckAndHead(r, head);
    Roll(f.balls, head, f.balls[size_t(r.neck)].p, 14 * side);
    Mouth(f, r, 6, 0);
    Ears(f, r, 8);
    return f;
}

// The head raised, `nod` how far; sniffing the air or looking up.
Frame LookUp(const Rig& r, int nod, int open)
{
    Frame f = Stand(r);
    std::vector<int> head;
    NeckAndHead(r, head);
    Shift(f.balls, head, Vec(0, -4 - nod / 4, 2));
    Nod(f, r, nod);
    Mouth(f, r, open, 0);
    Ears(f, r, -4);
    return f;
}

Frame HeadTilt(const Rig& r, int angle)
{
    Frame f = Stand(r);
    Roll(f.balls, HeadBalls(r), f.balls[size_t(r.neck)].p, angle);
    Ears(f, r, -4);
    return f;
}

// Cowering: crouched lower than a stalk, the head drawn in and down, the ears flat and the tail tucked under.
Frame Cower(const Rig& r)
{
    Frame f = Crouch(r);
    for (int ball : BodyBalls(r)) f.balls[size_t(ball)].p.y += LyingDrop(r) / 4;
    std::vector<int> head;
    NeckAndHead(r, head);
    Shift(f.balls, head, Vec(0, 6, 10));
    Nod(f, r, -16);
    Ears(f, r, 12);
    const Vec rump = f.balls[size_t(r.rump)].p;
    for (size_t i = 0; i < r.tail.size(); ++i) {
        const int n = int(i);
        f.balls[size_t(r.tail[i])].p = Vec(0, rump.y + 10 + std::min(n, 2) * 3, rump.z + 8 - n * 8);
    }
    return f;
}

// The arched back of a frightened cat: the legs stiff and straight, the middle of the back pushed up, the head
// low, the ears flat and the tail straight up and fluffed (`puff` adds to its balls' sizes).
Frame Arch(const Rig& r, int puff)
{
    Frame f = Stand(r);
    Shift(f.balls, {r.belly}, Vec(0, -26, 0));
    Shift(f.balls, {r.chest, r.rump}, Vec(0, -12, 0));
    Nod(f, r, -12);
    Ears(f, r, 12);
    Mouth(f, r, 4, 0);
    const Vec rump = f.balls[size_t(r.rump)].p;
    for (size_t i = 0; i < r.tail.size(); ++i) {
        const int n = int(i) + 1;
        f.balls[size_t(r.tail[i])].p = Vec(0, rump.y - 6 - n * 9, rump.z + 14);
        f.balls[size_t(r.tail[i])].rx = 0;
        if (puff) f.changes.push_back({int16_t(r.tail[i]), int16_t(puff)});
    }
    return f;
}

// A newborn suckling: lying, the head stretched forward and down to the teat, the jaw working.
Frame Suckle(const Rig& r, int open)
{
    Frame f = Lying(r);
    std::vector<int> head;
    NeckAndHead(r, head);
    Shift(f.balls, head, Vec(0, 6, -4));
    Nod(f, r, 14);
    Mouth(f, r, open, 0);
    Ears(f, r, 6);
    return f;
}

// Lying on the left side (`side` 1) or the right (-1) to nurse or sleep, the head raised (`head` 1) or resting on
// the floor.
Frame OnSide(const Rig& r, int headUp, int side)
{
    Frame f = Rolled(r, 64 * side);
    if (headUp) {
        std::vector<int> head;
        NeckAndHead(r, head);
        Roll(f.balls, head, f.balls[size_t(r.chest)].p, -20 * side);
    }
    return f;
}

// A cough or a sneeze: the neck stretched, the head jerked down, the mouth open.
Frame Cough(const Rig& r, int jerk)
{
    Frame f = Stand(r);
    std::vector<int> head;
    NeckAndHead(r, head);
    Shift(f.balls, head, Vec(0, 6 + jerk, -6));
    Nod(f, r, -12 - jerk);
    Mouth(f, r, 5 + jerk / 2, 0);
    Ears(f, r, 4);
    return f;
}

// A start: the whole pet a little off the ground on straight legs, the head up and the ears pricked.
Frame Startle(const Rig& r)
{
    Frame f = Stand(r);
    for (Ball& b : f.balls) b.p.y -= 8;
    Nod(f, r, 12);
    Ears(f, r, -6);
    Turn(f.balls, r.tail, f.balls[size_t(r.rump)].p, kX, -20);
    return f;
}

// Frames 0-5: stand, head turns right and left, tongue out. 6-13: a walk. 14-17: sitting down, then seated.
// 18-19: hanging by the scruff, the legs swaying. 20-23: lying down, then lying. 24-27: curling up from lying,
// 26 asleep curled, 27 the same breathing in. 28, 29: crouching, crouched. 30, 31: bowing, the play bow.
// 32, 33: lowering the head, sniffing the ground. 34, 35: a forepaw raised, then striking out. 36-39: rolling from
// lying, tipped to the left side, on the back, then to the right side. 40, 41: reared up to scratch, the left
// then the right paw higher.
// The mouth: 42 the head down at a bowl, 43 chewing there, 44, 45 lapping; 46 barking, 47 meowing, 48 growling,
// 49 panting, 50 content (purring); 51 ears back, 52 ears forward; 53, 54 a cough (or sneeze) and its heave;
// 55, 56 a seated yawn opening and at its widest.
// Grooming: 57, 58 licking the left flank; 59, 60 licking a raised forepaw; 61, 62 a hind paw scratching the ear.
// 63 stretching the back; 64, 65 shaking off; 66, 67 begging, sitting up; 68, 69 the tail wagged left, right.
// Moving: 70 a jump's take-off, 71 its flight, 72 landing; 73, 74 digging; 75 carrying, the head up; 76, 77
// pulling back on a tug; 78, 79 reared up boxing; 80 lunging to nip.
// The head and moods: 81, 82 sniffing the air; 83 looking up; 84, 85 the head tilted; 86 cowering; 87, 88 the
// arched back, the tail fluffed in 88; 89, 90 a newborn suckling; 91 on the left side nursing, the head raised; 92 a
// start; 93 on the right side nursing, the head raised; 94, 95 pinning another pet in a wrestle, the head low and
// shaken, the jaw on it.
FrameSet MakeFrames(const Rig& r)
{
    FrameSet set;
    set.sizes = r.sizes;
    set.frames = {Stand(r), HeadTurn(r, 16), HeadTurn(r, 32), HeadTurn(r, -16), HeadTurn(r, -32), TongueOut(r)};
    set.groupEnds.push_back(int(set.frames.size()));
    for (int step = 0; step < 8; ++step) set.frames.push_back(Walk(r, step, 8));
    set.groupEnds.push_back(int(set.frames.size()));
    const Frame seated = Seated(r);
    for (int step = 1; step <= 4; ++step) set.frames.push_back(Between(Stand(r), seated, step, 4));
    set.groupEnds.push_back(int(set.frames.size()));
    for (int sway : {-4, 4}) set.frames.push_back(Hanging(r, sway));
    set.groupEnds.push_back(int(set.frames.size()));
    const Frame lying = Lying(r);
    for (int step = 1; step <= 4; ++step) set.frames.push_back(Between(Stand(r), lying, step, 4));
    set.groupEnds.push_back(int(set.frames.size()));
    const Frame curled = Curled(r, 0);
    for (int step = 1; step <= 2; ++step) set.frames.push_back(Between(lying, curled, step, 3));
    set.frames.push_back(curled);
    set.frames.push_back(Curled(r, 2));
    set.groupEnds.push_back(int(set.frames.size()));
    for (const Frame& pose : {Crouch(r), PlayBow(r), Sniff(r)}) {
        set.frames.push_back(Between(Stand(r), pose, 1, 2));
        set.frames.push_back(pose);
    }
    for (int reach : {0, 1}) set.frames.push_back(PawRaised(r, reach));
    for (int angle : {32, 64, 128, -64}) set.frames.push_back(Rolled(r, angle));
    for (int high : {0, 1}) set.frames.push_back(Reared(r, high));
    set.groupEnds.push_back(int(set.frames.size()));
    auto group = [&](std::initializer_list<Frame> frames) {
        set.frames.insert(set.frames.end(), frames);
        set.groupEnds.push_back(int(set.frames.size()));
    };
    group({AtBowl(r, 0, 0), AtBowl(r, 6, 0), AtBowl(r, 2, 4), AtBowl(r, 3, 7), Voiced(r, 8, 9, 0, -4),
           Voiced(r, 10, 6, 0, 0), Voiced(r, -8, 3, 0, 12), Voiced(r, 0, 5, 5, 0), Voiced(r, -4, 0, 0, 0),
           Voiced(r, 0, 0, 0, 12), Voiced(r, 0, 0, 0, -6), Cough(r, 0), Cough(r, 6), Yawn(r, 0), Yawn(r, 1)});
    group({LickFlank(r, 0), LickFlank(r, 4), LickPaw(r, 0), LickPaw(r, 1), ScratchEar(r, 0), ScratchEar(r, 1)});
    Frame wagLeft = Stand(r), wagRight = Stand(r);
    Wag(wagLeft, r, 24);
    Wag(wagRight, r, -24);
    group({StretchBack(r), ShakeOff(r, 1), ShakeOff(r, -1), Beg(r, 0), Beg(r, 1), wagLeft, wagRight});
    group({Flight(r, 0, 10), Flight(r, 1, 24), Landing(r), Dig(r, 0), Dig(r, 1), Carry(r), TugBack(r, 1),
           TugBack(r, -1), Box(r, 0), Box(r, 1), Lunge(r)});
    group({LookUp(r, 14, 0), LookUp(r, 14, 2), LookUp(r, 44, 0), HeadTilt(r, 20), HeadTilt(r, -20), Cower(r),
           Arch(r, 0), Arch(r, 4), Suckle(r, 0), Suckle(r, 4), OnSide(r, 1, 1), Startle(r), OnSide(r, 1, -1), Pin(r, 1),
           Pin(r, -1)});
    // What a pet holds in its paws (to chew or to throw), digs with or rides on is at its paw ball: between the
    // front paws in every frame.
    for (Frame& f : set.frames) {
        const Vec& left = f.balls[size_t(r.frontLeft.chain.back())].p;
        const Vec& right = f.balls[size_t(r.frontRight.chain.back())].p;
        f.balls[size_t(kPawBall)].p = Vec((left.x + right.x) / 2, (left.y + right.y) / 2, (left.z + right.z) / 2);
    }
    // A wrestler holds the other by the mouth: in its pinning frames the same ball is at the jaw, so the held
    // pet's middle is at the wrestler's mouth, low in front of it, not under its chest.
    for (int frame : {94, 95}) {
        Frame& f = set.frames[size_t(frame)];
        f.balls[size_t(kPawBall)].p = f.balls[size_t(r.jaw)].p;
    }
    return set;
}

// ---- the mouse: 18 balls of its own numbering, shared by both mice and the cockroach
// 0 body, 1 chest, 2 rump, 3 head, 4 snout, 5 tail base, 6 and 7 ears, 8 and 9 eyes, 10 and 11 front paws,
// 12 and 13 hind paws, 14 tail middle, 15 tail end (where a mouse is held), 16 and 17 irises.
constexpr int kMouseBalls = 18;
constexpr int kMouseTailEnd = 15;

std::vector<Ball> MouseRest()
{
    const int at[kMouseBalls][3] = {{0, 0, 0},     {0, -1, -14}, {0, 0, 14},   {0, -6, -26},
                                    {0, -3, -37},  {0, -1, 24},  {7, -15, -24}, {-7, -15, -24},
                                    {4, -9, -33},  {-4, -9, -33}, {6, 10, -14},  {-6, 10, -14},
                                    {7, 10, 14},   {-7, 10, 14},  {0, 2, 34},    {0, 6, 50},
                                    {4, -10, -35}, {-4, -10, -35}};
    std::vector<Ball> balls(kMouseBalls);
    for (int b = 0; b < kMouseBalls; ++b) balls[size_t(b)].p = Vec(at[b][0], at[b][1], at[b][2]);
    return balls;
}

// Hanging by the tail end: the body falls below it, the paws spread, and the whole sways by `sway`.
Frame MouseDangle(int sway)
{
    Frame f{MouseRest(), {}};
    const Vec tail = f.balls[size_t(kMouseTailEnd)].p;
    for (Ball& b : f.balls) {
        const int down = tail.z - b.p.z;
        const int spread = b.p.y > 6 ? b.p.x / 2 : 0;
        b.p = Vec(b.p.x + spread + down * sway / 64, down - 8, b.p.y);
    }
    return f;
}

// Frames 0 stand; 1-4 a scurry; 5-8 dangling, swaying; 9 landing, squashed; 10 paws kicking (a layer over 0);
// 11 peeking, reared up; 12 sniffing, head down.
FrameSet MakeMouseFrames()
{
    FrameSet set;
    set.sizes = {22, 18, 20, 16, 9, 5, 9, 9, 4, 4, 6, 6, 7, 7, 4, 3, 2, 2};
    const std::vector<Ball> rest = MouseRest();
    set.frames.push_back(Frame{rest, {}});
    const int stride[4] = {4, 0, -4, 0};
    for (int step = 0; step < 4; ++step) {
        Frame f{rest, {}};
        for (int paw : {10, 13}) f.balls[size_t(paw)].p.z += stride[step];
        for (int paw : {11, 12}) f.balls[size_t(paw)].p.z -= stride[step];
        f.balls[14].p.x += stride[step];
        f.balls[15].p.x += 2 * stride[step];
        set.frames.push_back(f);
    }
    set.groupEnds.push_back(int(set.frames.size()));
    for (int sway : {-6, -2, 2, 6}) set.frames.push_back(MouseDangle(sway));
    Frame squash{rest, {}};
    for (Ball& b : squash.balls)
        if (b.p.y < 6) b.p.y += 3;
    for (int paw = 10; paw <= 13; ++paw) squash.balls[size_t(paw)].p.x += squash.balls[size_t(paw)].p.x / 2;
    set.frames.push_back(squash);
    Frame kick{rest, {}};
    for (int paw = 10; paw <= 13; ++paw) kick.balls[size_t(paw)].p.y -= 5;
    set.frames.push_back(kick);
    // Peeking: reared up on the hind paws, the front half lifted the more the farther forward a ball lies.
    Frame peek{rest, {}};
    for (Ball& b : peek.balls)
        if (b.p.z < 0) b.p.y += b.p.z * 2 / 5;
    set.frames.push_back(peek);
    // Sniffing: the head and snout dipped to the ground.
    Frame sniff{rest, {}};
    for (int ball : {3, 4, 6, 7, 8, 9, 16, 17}) sniff.balls[size_t(ball)].p.y += ball == 4 ? 9 : 6;
    set.frames.push_back(sniff);
    set.groupEnds.push_back(int(set.frames.size()));
    return set;
}

// A five-ball model of species 0 for the fuzz seeds: two groups, size changes in one frame.
FrameSet MakeSmallSet()
{
    FrameSet set;
    set.sizes = {20, 12, 12, 8, 8};
    set.firstFrame = 10;
    for (int i = 0; i < 3; ++i) {
        Frame f;
        for (int b = 0; b < 5; ++b) f.balls.push_back(Ball{Vec(b * 10 - 20, i * 3 - b, b * 2), b * 7, i * 5, -b});
        if (i == 1) f.changes = {{0, 4}, {3, -2}};
        set.frames.push_back(f);
    }
    set.groupEnds = {2, 3};
    return set;
}

// ---- the stored layouts

using Files = glomzfile::SetFiles;

glomzfile::SetRecord Record(const FrameSet& set)
{
    glomzfile::SetRecord record;
    record.sizes = set.sizes;
    record.groupEnds = set.groupEnds;
    record.firstFrame = set.firstFrame;
    record.stand = set.stand;
    for (const Frame& f : set.frames) {
        glomzfile::FrameRecord& out = record.frames.emplace_back();
        out.changes = f.changes;
        for (const Ball& b : f.balls)
            out.balls.push_back({int16_t(b.p.x), int16_t(b.p.y), int16_t(b.p.z), int8_t(b.rx), int8_t(b.ry), int8_t(b.rz), 0});
    }
    return record;
}

Files Write(const FrameSet& set) { return glomzfile::WriteSet(Record(set)); }

bool Save(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    const fs::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) return false;
    }
    fs::rename(temp, path, ec);
    return !ec;
}

bool SaveSet(const fs::path& folder, const std::string& base, const Files& files)
{
    if (!Save(folder / (base + ".bhd"), files.header)) return false;
    for (size_t g = 0; g < files.groups.size(); ++g)
        if (!Save(folder / (base + std::to_string(g) + ".bdt"), files.groups[g])) return false;
    return true;
}

// Every frame read back through the engine's reader must be the frame written.
bool Verify(const std::string& folder, const std::string& base, const FrameSet& set)
{
    XGlomzData data;
    data.InitGlomzData(folder.c_str(), base.c_str(), nullptr);
    data._LoadGlomzHeader();
    const glomzfile::SetRecord record = Record(set);
    if (data.GetNumBalls() != record.NumBalls() || data.GetNumFrames() != int(set.frames.size())) return false;
    for (int i = 0; i < int(set.frames.size()); ++i) {
        const std::vector<uint8_t> meant = glomzfile::WriteFrame(record.NumBalls(), record.frames[size_t(i)]);
        const BallFrame* got = data.GetRawFramePtr(set.firstFrame + i);
        const bool same = std::memcmp(got, meant.data(), meant.size()) == 0;
        data.ReleaseRawFramePtr(set.firstFrame + i);
        if (!same) {
            std::fprintf(stderr, "kovi5-content ballframes: frame %d of %s%s reads back differently\n", i,
                         folder.c_str(), base.c_str());
            return false;
        }
    }
    return true;
}

int WriteSeeds(const fs::path& dir)
{
    const Files small = Write(MakeSmallSet());
    const Files cat = Write(MakeFrames(MakeCat()));
    auto joined = [](const Files& f) {
        std::vector<uint8_t> bytes = f.header;
        bytes.insert(bytes.end(), f.groups[0].begin(), f.groups[0].end());
        return bytes;
    };
    const bool ok = Save(dir / "bhd" / "small.bhd", small.header) && Save(dir / "bhd" / "cat.bhd", cat.header) &&
                    Save(dir / "bdt" / "small", joined(small)) && Save(dir / "bdt" / "cat", joined(cat));
    if (!ok) std::fprintf(stderr, "kovi5-content ballframes: cannot write the seeds in %s\n", dir.c_str());
    return ok ? 0 : 1;
}

int Run(const std::vector<std::string>& args)
{
    const char* usage = "usage: kovi5-content ballframes ROOT | --seeds DIR\n";
    if (args.size() == 2 && args[0] == "--seeds") return WriteSeeds(args[1]);
    if (args.size() != 1 || args[0].rfind("--", 0) == 0) {
        std::fprintf(stderr, "%s", usage);
        return 2;
    }
    const fs::path root = args[0];
    platform::PathResolver& resolver = platform::ThePathResolver();
    resolver.SetRoots(root, resolver.UserRoot());
    struct Species {
        const char* name;
        Rig (*make)();
    };
    for (const Species& s : {Species{"Cat", MakeCat}, Species{"Dog", MakeDog}}) {
        const FrameSet set = MakeFrames(s.make());
        if (!SaveSet(root / "KviFiles" / s.name, s.name, Write(set))) {
            std::fprintf(stderr, "kovi5-content ballframes: cannot write the %s frames under %s\n", s.name, root.c_str());
            return 1;
        }
        const std::string folder = std::string("\\KviFiles\\") + s.name + "\\";
        if (!Verify(folder, s.name, set)) return 1;
    }
    const FrameSet mouse = MakeMouseFrames();
    if (!SaveSet(root / "KviFiles" / "Mouse", "Mouse", Write(mouse))) {
        std::fprintf(stderr, "kovi5-content ballframes: cannot write the mouse frames under %s\n", root.c_str());
        return 1;
    }
    if (!Verify("\\KviFiles\\Mouse\\", "Mouse", mouse)) return 1;
    return 0;
}

const ContentCommand kBallFrames("ballframes", "ROOT | --seeds DIR  write the cat, dog and mouse ball frames", Run);

} // namespace
