#pragma once

#include <memory>

class DrawingBoard;

// One tool's steps inside the board's event frame: the frame has already set
// the pressed flag, the start point and the pen width and style at a press;
// it sets the end point before a release and closes every release itself.
class BoardTool {
public:
    virtual ~BoardTool() = default;
    virtual void press(DrawingBoard &, int /*shift*/, double /*x*/, double /*y*/) {}
    virtual void drag(DrawingBoard &, int /*shift*/, double /*x*/, double /*y*/) {}
    virtual void release(DrawingBoard &, int /*shift*/, double /*x*/, double /*y*/) {}
    // Double click or Enter on the board: finish pending work.
    virtual void finish(DrawingBoard &) {}
    // Whether a finished release pushes the board onto the undo ring.
    virtual bool pushesOnRelease() const { return true; }
};

std::unique_ptr<BoardTool> makeDirectTool(int id);
std::unique_ptr<BoardTool> makeShapeTool(int id);
