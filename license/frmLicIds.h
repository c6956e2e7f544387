#pragma once
// The agreement dialog's control ids: its description gives them to the controls, and anything
// that finds the controls from outside (an installer's test, a screen reader script) uses them.

namespace frmLicIds {

inline constexpr int kLabel1 = 1000;
inline constexpr int kMemo1 = 1001;
// The dialog manager's own OK and Cancel ids, so that Enter and Escape press these buttons.
inline constexpr int kBitBtn1 = 1;  // IDOK
inline constexpr int kBitBtn2 = 2;  // IDCANCEL

}  // namespace frmLicIds
