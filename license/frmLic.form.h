/*
 * The dialog's layout as compile-time constants. TfrmLic's constructor hands kForm to
 * winui::FieldsOf along with its four fields, and kForm leads to kControls, whose ids are the
 * constants in frmLicIds that those fields are declared with.
 */
#pragma once
// The agreement dialog as designed: its settings, controls, tab order and texts. The agreement
// text itself is the resource "AGREEMENT" (agreement.txt, Windows-1252).

#include "frmLicIds.h"
#include "winui/Layout.h"

namespace frmLicForm {

using namespace winui;

// Memo1 refers to this font by address, so it has to stay an object with static storage.
inline constexpr FontDescription kMemoFont = {L"Times New Roman", -15, false};

// Array order is not tab order: tabOrder puts the memo first (0), then Accept (1) and Decline (2).
// Bounds are left, top, width, height: the memo ends at 29 + 332 = 361, 8 above the buttons at
// 369.
inline constexpr ControlDescription kControls[] = {
    {
        .kind = ControlKind::Label,
        .name = "Label1",
        .id = frmLicIds::kLabel1,
        .bounds = {8, 8, 451, 13},
        .caption = L"Please read the License Agreement carefully, then click \"I Accept\" to proceed.",
        .autoSize = true,
        .focusControl = frmLicIds::kMemo1,
    },
    {
        .kind = ControlKind::BitBtn,
        .name = "BitBtn1",
        .id = frmLicIds::kBitBtn1,
        .bounds = {208, 369, 87, 27},
        .tabOrder = 1,
        .caption = L"I &Accept",
        .buttonKind = BitBtnKind::Ok,
    },
    {
        .kind = ControlKind::BitBtn,
        .name = "BitBtn2",
        .id = frmLicIds::kBitBtn2,
        .bounds = {305, 369, 87, 27},
        .tabOrder = 2,
        .caption = L"I &Decline",
        .buttonKind = BitBtnKind::Cancel,
    },
    {
        .kind = ControlKind::Memo,
        .name = "Memo1",
        .id = frmLicIds::kMemo1,
        .bounds = {8, 29, 577, 332},
        .tabOrder = 0,
        .ownFont = &kMemoFont,
        .blackText = true,
        .readOnly = true,
        .wordWrap = true,
        .wantReturns = true,
        .scrollBars = ScrollBars::Vertical,
        .linesResource = L"AGREEMENT",
    },
};

inline constexpr FormDescription kForm = {
    .name = "frmLic",
    .caption = L"License Agreement for Lumbrel",
    .clientWidth = 591,
    .clientHeight = 403,
    .designLeft = 200,
    .designTop = 125,
    .font = {L"MS Sans Serif", -11, true},
    .designPixelsPerInch = 96,
    .designTextHeight = 13,
    .controls = kControls,
};

}  // namespace frmLicForm
