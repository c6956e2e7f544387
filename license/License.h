#pragma once
// The licence agreement step: ask once, record the answer, end.

#include "frmLicIds.h"
#include "winui/Form.h"

class TfrmLic : public winui::TForm {
public:
    explicit TfrmLic(winui::TApplication* owner) noexcept;
    // Destroys the form here, while the controls below still exist: members are destroyed
    // before the base class's destructor runs, so ~TForm cannot let them forget their windows.
    ~TfrmLic();

    winui::Field<winui::TBitBtn, frmLicIds::kBitBtn1> BitBtn1;
    winui::Field<winui::TBitBtn, frmLicIds::kBitBtn2> BitBtn2;
    winui::Field<winui::TMemo, frmLicIds::kMemo1> Memo1;
    winui::Field<winui::TLabel, frmLicIds::kLabel1> Label1;

    // Keeps the dialog in front once the user has switched to another application. Attached
    // before any dialog exists, so it acts on frmLic, never on an instance of its own.
    static void AppOnDeActivate(winui::TObject* Sender) noexcept;
};

// The one agreement dialog, while it exists.
extern TfrmLic* frmLic;

// Shows the agreement and records the answer as LicenseAgreed in section Installation of
// ORVA.INI. An error is returned once both the settings file and the dialog are released.
base::Error RunLicenseAgreement() noexcept;
