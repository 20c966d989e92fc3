#pragma once

#include "MvCore/MvDefs.h"

class wxDC;

// A drawing that can be printed: panels and panes draw themselves onto any DC.
class MV_EXPORT Drawer {
public:
    virtual ~Drawer() = default;
    // Draws onto dc; the default draws nothing.
    virtual void Draw(wxDC& dc, int page);
    // The natural size; below 1 means the page's size. Either pointer may be null.
    virtual int GetDrawSize(int* width, int* height);
    virtual int GetPageCount();
};
