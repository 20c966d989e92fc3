#pragma once

#include "MvCore/MvDefs.h"

// The modules a host registers with the process-wide module manager: the library's
// stream filters ("FlateDecode", "LZWDecode", ...) as internal modules of type
// "MvFilter", and the image modules ("PixMapPPM", "PixMapTiff", "PixMapJpeg") of type
// "MvPixMap". The PDF reader, the ICC tools and the chart writer then make them by name;
// the chart reader and writer get their PDF and image branches. Registering again
// replaces the entries.
MV_EXPORT void MvRegisterHostModules();
// The PDF branch of chart loading (MvColorChartPDF.cpp).
MV_EXPORT void InstallChartPDFReader();
