// The licence agreement step of the installation: start-up, the one run, shutdown.

#include "license/License.h"
#include "winui/Program.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return winui::RunProgram(RunLicenseAgreement); }
