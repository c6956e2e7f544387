/* A stand-in for OrvaLic.exe that answers without asking: it writes into ORVA.INI the
 * LicenseAgreed value that [StandIn] Writes in STANDIN.INI names (1 when none), as OrvaLic
 * records its own, marks [StandIn] Ran=1 there, and exits 0 once written. The rows that need an
 * answer OrvaLic never gives (10, 1x), or a planted program that accepts, run the installers
 * with it. */
#include <windows.h>

int main(void)
{
    char value[32];

    GetPrivateProfileStringA("StandIn", "Writes", "1", value, sizeof value, "STANDIN.INI");
    WritePrivateProfileStringA("StandIn", "Ran", "1", "STANDIN.INI");
    return WritePrivateProfileStringA("Installation", "LicenseAgreed", value, "ORVA.INI") ? 0 : 1;
}
