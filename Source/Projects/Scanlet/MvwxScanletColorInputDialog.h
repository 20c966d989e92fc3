#pragma once

// The modeless dialog in which the user types a value for one patch after the other:
// it shows the current patch's name and reference, and sends the typed text with the
// index of the current patch. Hiding keeps the object; its owner destroys it.
#include <cstdint>

#include "MvwxClasses/Foundation/Mvwx.h"

class MvwxScanletColorInputDialog : public MvwxDialog {
public:
    MvwxScanletColorInputDialog(wxWindow* parent, uint64_t commId);
    ~MvwxScanletColorInputDialog() override;

    void HandleMessage(const MvAppMessage& message) override;
    // The close box hides the dialog; the library is not asked.
    void RequestClose(wxCloseEvent& event) override;

    // Tells the patch pane the current patch; Next is enabled while a patch follows.
    void UpdateState();
    void OnButton(wxCommandEvent& event);

    void SetPatchCount(int32_t count) { mPatchCount = count; }
    int32_t GetPatchCount() const { return mPatchCount; }
    int32_t GetCurrentPatch() const { return mCurrentPatch; }

private:
    void SelectInput();

    int32_t mPatchCount = 0;
    int32_t mCurrentPatch = 0;
    // The colour type of the last reference sample; each dialog starts without one.
    int mReferenceType = 0;
};
