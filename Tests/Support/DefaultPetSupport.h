// Our default cat and dog for the drawing tests: loaded from the built content root, posed standing at their
// default scales, and drawn as a row of poses for golden pictures.
#pragma once
#include "Engine/draw/XDrawPort.h"
#include "Model/balls/XGlomz.h"
#include "Model/description/Zavev.h"
#include "Support/PalettePng.h"

#include <algorithm>
#include <functional>

namespace pettest {

// Loads the cat "Tansy" or the dog "Dapple" into zavev and a new model; the path resolver's content root must be
// the built one.
inline XGlomz& LoadDefaultPet(Zavev& zavev, XTRefCountSmartPtr<XGlomz>& model, bool cat)
{
    model = new XGlomz();
    zavev.LoadZavevFile(cat ? "\\KviFiles\\Cat\\Tansy\\Tansy.lnz" : "\\KviFiles\\Dog\\Dapple\\Dapple.lnz", model, 1);
    model->InitGlomz(cat ? "\\KviFiles\\Cat\\" : "\\KviFiles\\Dog\\", &zavev, cat ? "Cat" : "Dog");
    return *model;
}

inline BallState DefaultPose(const Zavev& zavev, int frame, int turn)
{
    BallState s;
    s.frame = frame;
    s.rotationY = turn;
    s.commonScale = zavev.mDefaultScales[0] * 256 / 100;
    s.sizeScale = zavev.mDefaultScales[1] * 256 / 100;
    return s;
}

// One row of cells, each pose centred in a cell as large as the largest. pose(i) is asked twice for each cell,
// once to measure and once to draw, so a pose that sets up the model is drawn with its own setup.
inline palettepng::Image PoseSheet(XGlomz& model, size_t cells, const std::function<BallState(size_t)>& pose,
                                   int margin = 6, int background = 11)
{
    int width = 0, height = 0;
    for (size_t i = 0; i < cells; ++i) {
        BallState s = pose(i);
        model.GetCartesianCoordinates(s);
        width = std::max(width, s.frameRect.Width());
        height = std::max(height, s.frameRect.Height());
    }
    width += 2 * margin, height += 2 * margin;
    XDrawPort port;
    const XRect all(0, 0, width * int(cells), height);
    port.XInitPort(&all, 24, true, true, false);
    port.XFillRect(all, background);
    for (size_t i = 0; i < cells; ++i) {
        BallState s = pose(i);
        model.GetCartesianCoordinates(s);
        const int left = int(i) * width + (width - s.frameRect.Width()) / 2, top = (height - s.frameRect.Height()) / 2;
        model.DisplayGlomzFrame(port, XRect(left, top, left + s.frameRect.Width(), top + s.frameRect.Height()), s);
    }
    return palettepng::Capture(port);
}

} // namespace pettest
