// The records the ball model fills to have one ball, line or whisker drawn by the rasteriser.
#pragma once
#include "Platform/XGeometry.h"

#include <cstdint>
#include <vector>

class XTexture;

struct CircleRenderBlock {
    // 0 software disc; 1 filled ellipse with an edge; 2 ellipse outline in colour 244; else nothing.
    int32_t kind = 0;
    int32_t color = 244;
    // Edge, emboss and outline colour; when clipped, negative means the fill colour.
    int32_t color2 = 244;
    // Which row table (0 exact, 1-7 ragged); also widens the texture window.
    int32_t fuzz = 0;
    XTexture* texture = nullptr;
    int32_t shade = 0;
    bool shadeLowOnly = false;
    // -4 chord cut, -3 specular, -2 emboss right, -1 plain, 0 emboss left, n >= 1 outline n - 1 thick.
    int32_t mode = -1;
    // The disc's square; its diameter is right - left - 1.
    XRect box;
    // Texture scroll (x, y) in 128ths of the texture window; written back when it wraps.
    int32_t* textureOffset = nullptr;
    int32_t angle = 0;
    int32_t cut = 0;
    // When set, only the part inside that disc is drawn.
    CircleRenderBlock* clip = nullptr;
};

struct LineRenderBlock {
    // 0 software polygon; 1 filled polygon with an edge; 2 polygon outline in colour 244; else nothing.
    int32_t kind = 0;
    int32_t color = 244;
    // Negative: the colour.
    int32_t edgeColor = 244;
    int32_t fuzz = 0;
    XTexture* texture = nullptr;
    int32_t shade = 0;
    bool shadeLowOnly = false;
    XPoint start;
    XPoint end;
    int32_t startWidth = 1;
    int32_t endWidth = 1;
    // The colour of the other side; negative: the colour.
    int32_t thirdColor = -1;
    // -1 plain; 0 edged spans; 1 plain with both long sides outlined; else nothing.
    int32_t mode = -1;
};

struct WhiskerRenderBlock {
    int32_t index = 0;
    XPoint start;
    XPoint end;
    int32_t color = 244;
};

// The four corners of a thick line, its bounds and its ragged-edge amount.
struct Vertex4List {
    XPoint corners[4];
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t fuzz = 0;

    // Bounds widened by the fuzz; whether the corners span more than one point.
    bool CalcBounds();
    void Normalize();
    // Fills the shared scan table (one smallest/largest x pair per row of the bounds).
    void CalcOffsetTable();

    struct ScanRow {
        int32_t minX;
        int32_t maxX;
    };
    // Shared by every line: the rows of the last polygon, and per fuzz value a jitter per row that
    // only grows, so ragged edges stay put from frame to frame.
    static std::vector<ScanRow> sScanTable;
    static int32_t sScanRows;
    static std::vector<int32_t> sJitter[8];
};
