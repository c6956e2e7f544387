/* The one call OrvaLic makes to record its answer, alone: whatever this leaves in ORVA.INI is
 * the private-profile service's doing, not the program's. Exits 0 when the call reports
 * success. */
#include <windows.h>

int main(int argc, char** argv)
{
    if (argc != 2) return 64;
    return WritePrivateProfileStringA("Installation", "LicenseAgreed", argv[1], "ORVA.INI") ? 0 : 1;
}
