#pragma once

// The toolkit's side of the base library's front-end services: the clipboard with its
// formats registered by name, held keys from the X keymap (left and right keys apart) and
// the toolkit's bell. The application object installs one with SetFrontEndServices.
#include "MvSystem/MvSystem.h"

class MvwxFrontEndServices : public MvFrontEndServices {
public:
    MvwxFrontEndServices();
    ~MvwxFrontEndServices() override;
    MvwxFrontEndServices(const MvwxFrontEndServices&) = delete;
    MvwxFrontEndServices& operator=(const MvwxFrontEndServices&) = delete;

    int HasClipboardData(int kind, const MvString& format) override;
    int GetClipboardData(int kind, const MvString& format, MvString& text) override;
    bool IsKeyDown(int key) override;
    void Beep(int kind) override;

private:
    void* mDisplay = nullptr; // the X display of the key queries, null without one
};
