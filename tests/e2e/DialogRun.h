#pragma once
// One run of the program from the first frame of its dialog to its exit.

#include <gtest/gtest.h>

#include "Driver.h"

namespace e2e {

constexpr char kAccepted[] = "[Installation]\r\nLicenseAgreed=1\r\n";
constexpr char kDeclined[] = "[Installation]\r\nLicenseAgreed=0\r\n";

class DialogRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        ReleaseModifiers();
        RemoveIni();
    }

    void TearDown() override
    {
        program_.reset();
        RemoveIni();
        ReleaseModifiers();
    }

    // Starts the program and waits until its dialog is the foreground window, where the keys
    // a case presses go; gives nothing when it does not get there.
    HWND Start(const std::wstring& arguments = L"")
    {
        program_.emplace(arguments);
        dialog_ = program_->WaitForDialog();
        if (!dialog_) {
            ADD_FAILURE() << "no dialog appeared";
        } else if (!program_->Activate(dialog_)) {
            ADD_FAILURE() << "the dialog did not become the foreground window";
            dialog_ = nullptr;
        } else if (!program_->WaitForDisplayFocus(dialog_)) {
            ADD_FAILURE() << "the display did not give the dialog its focus";
            dialog_ = nullptr;
        }
        return dialog_;
    }

    // Ends a dialog left open by a case, as its close box would.
    void CloseDialog()
    {
        PostMessageW(dialog_, WM_CLOSE, 0, 0);
        EXPECT_EQ(program_->WaitForExit(), std::optional<DWORD>(0));
    }

    std::optional<Program> program_;
    HWND dialog_ = nullptr;
};

}  // namespace e2e
