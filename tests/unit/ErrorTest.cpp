// The error type: what an error says, the status the process ends with, and the system's code
// of a failed platform call, shown only where the message is not fixed.

#include <windows.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "base/Error.h"

namespace {

struct ErrorCase {
    const char* name;
    base::Error error;
    bool isError;
    const wchar_t* message;
    DWORD exitStatus;
    DWORD systemCode;
};

std::ostream& operator<<(std::ostream& out, const ErrorCase& c) { return out << c.name; }

class Error : public testing::TestWithParam<ErrorCase> {};

TEST_P(Error, SaysWhatFailedAndEndsTheProcessWithItsStatus)
{
    const ErrorCase& c = GetParam();
    EXPECT_EQ(static_cast<bool>(c.error), c.isError);
    EXPECT_EQ(std::wstring(c.error.Message()), c.message);
    EXPECT_EQ(c.error.ExitStatus(), c.exitStatus);
    EXPECT_EQ(c.error.SystemCode(), c.systemCode);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Error,
    testing::Values(
        ErrorCase{"None", base::Error(), false, L"", base::kExitSucceeded, 0},
        ErrorCase{"Formatted", base::Error::Format(L"Unable to create the font of %hs", "Memo1"), true,
                  L"Unable to create the font of Memo1", base::kExitFailed, 0},
        ErrorCase{"PlatformCallFailed",
                  base::Error::System(ERROR_NOT_ENOUGH_MEMORY, L"Unable to create the window %hs", "frmLic"), true,
                  L"Unable to create the window frmLic (system error 8)", base::kExitFailed, ERROR_NOT_ENOUGH_MEMORY},
        // A call that failed without saying why: nothing to show.
        ErrorCase{"PlatformCallFailedWithoutACode", base::Error::System(0, L"The message loop of %hs failed", "frmLic"),
                  true, L"The message loop of frmLic failed", base::kExitFailed, 0},
        ErrorCase{"FixedTextKeepsTheCodeUnshown",
                  base::Error::Format(L"Unable to write to %hs", "ORVA.INI").WithSystemCode(ERROR_ACCESS_DENIED), true,
                  L"Unable to write to ORVA.INI", base::kExitFailed, ERROR_ACCESS_DENIED},
        ErrorCase{"OtherStatus",
                  base::Error::System(ERROR_ACCESS_DENIED, L"Unable to write to %hs", "X").WithExitStatus(3), true,
                  L"Unable to write to X (system error 5)", 3, ERROR_ACCESS_DENIED},
        // An error is one by its status, not by its text.
        ErrorCase{"EmptyMessage", base::Error::Format(L"%s", L""), true, L"", base::kExitFailed, 0}),
    [](const testing::TestParamInfo<ErrorCase>& param) { return std::string(param.param.name); });

}  // namespace
