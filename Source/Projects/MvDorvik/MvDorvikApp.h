#pragma once

// The application object of the data editor.
#include "MvwxClasses/Mvwx.h"

class MvDorvikApp : public MvwxApp {
public:
    MvDorvikApp();
    ~MvDorvikApp() override;
};
