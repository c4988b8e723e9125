// The point, rectangle and vector types of every drawing and sprite interface.
#pragma once
#include <algorithm>
#include <cstdint>

template <class T>
struct XTPoint {
    T x = 0;
    T y = 0;
    constexpr XTPoint() = default;
    constexpr XTPoint(T px, T py) : x(px), y(py) {}
    constexpr XTPoint operator-(const XTPoint& o) const { return {x - o.x, y - o.y}; }
    constexpr XTPoint operator+(const XTPoint& o) const { return {x + o.x, y + o.y}; }
    constexpr bool operator==(const XTPoint&) const = default;
};

// Right and bottom are exclusive; the all-zero rectangle is the empty one. A is the type of areas.
template <class T, class A = long>
struct XTRect {
    T left = 0;
    T top = 0;
    T right = 0;
    T bottom = 0;

    constexpr XTRect() = default;
    constexpr XTRect(T l, T t, T r, T b) : left(l), top(t), right(r), bottom(b) {}

    constexpr void Set(T l, T t, T r, T b) { left = l, top = t, right = r, bottom = b; }
    constexpr void Offset(T dx, T dy) { left += dx, right += dx, top += dy, bottom += dy; }
    constexpr void Offset(const XTPoint<T>& p) { Offset(p.x, p.y); }
    // Takes the outermost edges without asking whether either side is empty. The all-zero
    // rectangle therefore counts as a point at the origin: {10, 10, 20, 20} joined with it becomes
    // {0, 0, 20, 20}.
    constexpr void Union(const XTRect& o)
    {
        left = std::min(left, o.left), top = std::min(top, o.top);
        right = std::max(right, o.right), bottom = std::max(bottom, o.bottom);
    }
    // The overlap of a and b, or the empty rectangle when they share no area.
    constexpr void Intersect(const XTRect& a, const XTRect& b)
    {
        // Edges that merely touch share nothing, as right and bottom are exclusive: {0, 0, 10, 10}
        // and {10, 0, 20, 10} give the empty rectangle.
        if (a.left >= b.right || a.top >= b.bottom || a.right <= b.left || a.bottom <= b.top) {
            *this = XTRect();
            return;
        }
        // Set takes its edges by value, so all four are worked out before one is written; a or b
        // may be this very rectangle.
        Set(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
    }
    constexpr bool Intersects(const XTRect& o) const
    {
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
    // True for the all-zero rectangle alone, while IsEmpty also covers flat and inverted ones: {5,
    // 5, 5, 9} is empty but not null.
    constexpr bool IsNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    constexpr bool IsEmpty() const { return left >= right || top >= bottom; }
    constexpr T Width() const { return right - left; }
    constexpr T Height() const { return bottom - top; }
    // Each side is converted to A before multiplying, so the product is formed in A; the
    // subtractions still happen in T. Inverted on both axes, the area comes out positive, so it
    // can't stand in for IsEmpty.
    constexpr A Area() const { return static_cast<A>(right - left) * static_cast<A>(bottom - top); }
    // Integer division rounds toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    constexpr XTPoint<T> GetCenter() const { return {(left + right) / 2, (top + bottom) / 2}; }
    constexpr bool Contains(const XTPoint<T>& p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    constexpr bool operator==(const XTRect&) const = default;
};

// L is the type a dot product is summed in; pick one wider than T when products of coordinates can
// outgrow T.
template <class T, class L = T>
struct XTVector3 {
    T x = 0;
    T y = 0;
    T z = 0;
    constexpr XTVector3() = default;
    constexpr XTVector3(T px, T py, T pz) : x(px), y(py), z(pz) {}
    constexpr XTVector3 operator+(const XTVector3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr XTVector3 operator-(const XTVector3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr L Dot(const XTVector3& o) const
    {
        return static_cast<L>(x) * o.x + static_cast<L>(y) * o.y + static_cast<L>(z) * o.z;
    }
    constexpr bool operator==(const XTVector3&) const = default;
};

using XRect = XTRect<int, long>;
using XPoint = XTPoint<int>;
