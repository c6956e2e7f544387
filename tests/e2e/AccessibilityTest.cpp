// What a screen reader is told about the dialog through UI Automation, asked from another
// process as a screen reader would: the text box is named by the label above it, and each
// button by its caption without the mnemonic's ampersand. Runtimes without UI Automation (Wine
// 8) skip this, saying so.

#include "DialogRun.h"

#include <objbase.h>
#include <oleauto.h>

#include <string>

namespace e2e {
namespace {

// UI Automation's flat client functions, looked up at run time: they are missing where the
// runtime has no UI Automation.
using NodeHandle = void*;
using NodeFromHandle = HRESULT(WINAPI*)(HWND, NodeHandle*);
using GetPropertyValue = HRESULT(WINAPI*)(NodeHandle, int, VARIANT*);
using NodeRelease = BOOL(WINAPI*)(NodeHandle);
constexpr int kNameProperty = 30005;  // UIA_NamePropertyId

class Accessibility : public DialogRun {
protected:
    void SetUp() override
    {
        DialogRun::SetUp();
        // A UI Automation client runs in a COM apartment, as a screen reader does.
        comReady_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        ASSERT_TRUE(comReady_);
        core_ = LoadLibraryW(L"uiautomationcore.dll");
        if (core_) {
            fromHandle_ = Lookup<NodeFromHandle>("UiaNodeFromHandle");
            property_ = Lookup<GetPropertyValue>("UiaGetPropertyValue");
            release_ = Lookup<NodeRelease>("UiaNodeRelease");
        }
        if (!fromHandle_ || !property_ || !release_) GTEST_SKIP() << "this runtime has no UI Automation client";
    }

    template <typename Function>
    Function Lookup(const char* name) const
    {
        return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(core_, name)));
    }

    void TearDown() override
    {
        if (core_) FreeLibrary(core_);
        if (comReady_) CoUninitialize();
        DialogRun::TearDown();
    }

    // The UI Automation name of a control; nothing when UI Automation gives none.
    std::optional<std::wstring> NameOf(HWND control, HRESULT& status) const
    {
        NodeHandle node = nullptr;
        status = fromHandle_(control, &node);
        if (FAILED(status) || !node) return std::nullopt;
        VARIANT value;
        VariantInit(&value);
        status = property_(node, kNameProperty, &value);
        release_(node);
        std::optional<std::wstring> name;
        if (SUCCEEDED(status) && value.vt == VT_BSTR) name = std::wstring(value.bstrVal, SysStringLen(value.bstrVal));
        VariantClear(&value);
        return name;
    }

    bool comReady_ = false;
    HMODULE core_ = nullptr;
    NodeFromHandle fromHandle_ = nullptr;
    GetPropertyValue property_ = nullptr;
    NodeRelease release_ = nullptr;
};

TEST_F(Accessibility, ControlsAreNamedAsAScreenReaderReadsThem)
{
    ASSERT_TRUE(Start());
    const HWND memo = GetDlgItem(dialog_, kMemoId);
    HRESULT status = S_OK;
    NameOf(memo, status);
    if (status == E_NOTIMPL) GTEST_SKIP() << "this runtime's UI Automation cannot read a window (E_NOTIMPL)";
    const std::wstring label = WindowText(GetDlgItem(dialog_, frmLicIds::kLabel1));
    ASSERT_FALSE(label.empty());

    const struct {
        HWND control;
        std::wstring name;
    } cases[] = {
        {memo, label},
        {GetDlgItem(dialog_, kAcceptId), L"I Accept"},
        {GetDlgItem(dialog_, kDeclineId), L"I Decline"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "control " << GetDlgCtrlID(row.control));
        const std::optional<std::wstring> name = NameOf(row.control, status);
        EXPECT_EQ(status, S_OK);
        EXPECT_EQ(name ? testsupport::Narrow(*name) : "(none)", testsupport::Narrow(row.name));
    }
    CloseDialog();
}

}  // namespace
}  // namespace e2e
