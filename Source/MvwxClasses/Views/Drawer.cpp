/*
 * Supplies the printing defaults: nothing drawn, a zero size and one page.
 */
#include "MvwxClasses/Views/Drawer.h"

void Drawer::Draw(wxDC& /*dc*/, int /*page*/) {}

int Drawer::GetDrawSize(int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    return 0;
}

int Drawer::GetPageCount() { return 1; }
