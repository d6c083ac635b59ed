#pragma once
// For the mouse-tool tests: a projection whose pixels are model units, and a host that records what
// the tools ask of the window.
#include "pradel/doc/Records.h"
#include "pradel/views/EstMouse.h"

#include <functional>
#include <vector>

namespace fixture {

// A 200 x 200 client showing the model square -100..100: an unrotated, unzoomed model point (x, y)
// lands on window pixel (x + 100, 100 - y).
inline Projection SquareProjection()
{
    Projection p;
    p.width = p.height = 200;
    p.halfExtent = 100;
    p.left = p.bottom = -100;
    p.right = p.top = 100;
    p.zNear = 1000;
    p.zFar = -1000;
    p.labelOffset = 1.0f;
    return p;
}

inline WinPoint Pixel(float x, float y) { return {static_cast<int>(x + 100), static_cast<int>(100 - y)}; }

class RecordingHost : public IEstViewHost {
public:
    void Invalidate() override { ++invalidations; }
    void PickObject(WinPoint pt) override
    {
        picks.push_back(pt);
        if (pick) pick(pt);
    }
    void DrawDragRect(WinPoint a, WinPoint b) override
    {
        dragShown = true;
        dragA = a;
        dragB = b;
    }
    void HideDragRect() override { dragShown = false; }
    bool IsWallEditorOpen() const override { return editorOpen; }
    bool OpenWallEditor(const WallEditRecord& record) override
    {
        if (!editorCanOpen) return false;
        edited.push_back(record);
        editorOpen = true;
        return true;
    }

    int invalidations = 0;
    std::vector<WinPoint> picks;
    std::function<void(WinPoint)> pick; // what a pick finds
    bool dragShown = false;
    WinPoint dragA, dragB;
    bool editorOpen = false;
    bool editorCanOpen = true;
    std::vector<WallEditRecord> edited;
};

} // namespace fixture
