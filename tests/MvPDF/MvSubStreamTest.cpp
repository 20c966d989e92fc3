#include "MvPDF/MvSubStream.h"
#include <gtest/gtest.h>
