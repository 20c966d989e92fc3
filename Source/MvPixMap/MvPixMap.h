#pragma once

#include "MvCore/MvDefs.h"
#include "MvCore/MvObject.h"

class MvDataBase;
class MvFileSpec;
class MvVector;

// An image in memory: rows of pixels, each a few channels of 8- or 16-bit samples. The
// readers and writers are modules the host registers with the module manager
// ("PixMapPPM", "PixMapTiff", ...); callers make one by name and cast it by class name.
// Counted like every MvObject; one thread at a time.
class MV_EXPORT MvPixMap : public MvObject {
    MV_DECLARE_CLASS(MvPixMap)
public:
    // Slot 14: an empty map of rows x cols pixels that holds colours of the type (0:
    // whatever SetPixel brings); flags 0. Replaces any earlier content.
    virtual void Create(int rows, int cols, int colorType, int flags) = 0;
    // Slot 16: writes the map to the file; options may be null.
    virtual void Save(const MvFileSpec& file, const MvDataBase* options) = 0;
    // Slot 29: the pixel at row, col from one colour; the module converts it to its own
    // pixel format.
    virtual void SetPixel(int row, int col, const MvVector& color) = 0;
};
