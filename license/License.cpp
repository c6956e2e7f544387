#include "License.h"

#include <optional>

#include "frmLic.form.h"
#include "record/IniFile.h"

TfrmLic* frmLic = nullptr;

TfrmLic::TfrmLic(winui::TApplication* owner) noexcept
    : TForm(owner, winui::FieldsOf<frmLicForm::kForm>(&BitBtn1, &BitBtn2, &Memo1, &Label1))
{
}

TfrmLic::~TfrmLic() { Destroy(); }

void TfrmLic::AppOnDeActivate(winui::TObject*) noexcept
{
    // Into the topmost band without taking the activation back: the keyboard stays with the
    // program the user switched to, wherever the system has no foreground lock to stop it.
    if (frmLic && frmLic->Handle())
        ::SetWindowPos(frmLic->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

base::Error RunLicenseAgreement() noexcept
{
    std::optional<TIniFile> iniFile(std::in_place, "ORVA.INI");
    winui::Application->OnDeactivate = &TfrmLic::AppOnDeActivate;

    std::optional<TfrmLic> dialog(std::in_place, winui::Application);
    base::Error error = dialog->Create();
    frmLic = &*dialog;

    if (!error) {
        int modalResult = winui::mrNone;
        error = dialog->ShowModal(modalResult);
        if (!error) error = iniFile->WriteInteger("Installation", "LicenseAgreed", modalResult == winui::mrOk ? 1 : 0);
    }

    // The settings file first, then the dialog, whatever happened above.
    iniFile.reset();
    frmLic = nullptr;
    dialog.reset();
    return error;
}
