/*
 * Defines the constructor and destructor, which leave everything to MvwxApp.
 */
#include "MvDorvikApp.h"

MvDorvikApp::MvDorvikApp() = default;

MvDorvikApp::~MvDorvikApp() = default;
