#include "MvPixMap/MvPixMap.h"

MV_IMPLEMENT_CLASS(MvPixMap, MvObject)
