/* The licence step of an installation run from a custom action, in C:
 *   LumbrelInstall ORVALIC_EXE FILE DIRECTORY
 * runs OrvaLic.exe and, only after a fresh "I Accept", copies FILE into DIRECTORY (the rest of
 * the installation). Exits 0 once installed, 2 when the licence step refuses, 3 when the copy
 * fails, 64 for a wrong command line. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

/* The four steps: TRUE only when OrvaLic, run now, recorded "I Accept". */
static BOOL FourStepsAccept(const char* orvalic)
{
    STARTUPINFOA si = {0};
    PROCESS_INFORMATION pi;
    DWORD status = 1; /* kept if the status cannot be read: a failure */
    char agreed[4];
    int removals = 0;

    si.cb = sizeof si;
    /* 1. An answer left by an earlier run must not count as this one's. A removal takes only the
     *    first of duplicated entries (keys match in any case): remove until none reads back, and
     *    stop if one stays, since OrvaLic may end without writing and leave it to be read. */
    while (GetPrivateProfileStringA("Installation", "LicenseAgreed", "", agreed, sizeof agreed, "ORVA.INI") > 0) {
        if (++removals > 32) return FALSE;
        WritePrivateProfileStringA("Installation", "LicenseAgreed", NULL, "ORVA.INI");
    }
    /* 2. Run OrvaLic and wait; if it could not be started, nothing was accepted. */
    if (!CreateProcessA(orvalic, NULL, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) return FALSE;
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    /* 3. Any exit status but 0: nothing was written. */
    if (status != 0) return FALSE;
    /* 4. Only 1 goes on: 0, a missing entry or anything else stops. */
    GetPrivateProfileStringA("Installation", "LicenseAgreed", "", agreed, sizeof agreed, "ORVA.INI");
    return strcmp(agreed, "1") == 0;
}

/* TRUE only when OrvaLic, run now, recorded "I Accept". ORVA.INI is one per machine: two
 * installers' steps must not interleave, or one reads the other's answer. The mutex is in the
 * global namespace, since installers in other sessions share the file too. An installer waits
 * up to 5 minutes for the other's step (its user reading the agreement), then stops: not
 * accepted. One whose owner ended without releasing it (WAIT_ABANDONED) is taken: the steps start
 * afresh. */
static BOOL LicenceAccepted(const char* orvalic)
{
    HANDLE step = CreateMutexA(NULL, FALSE, "Global\\OrvaLic.LicenceStep");
    DWORD waited;
    BOOL accepted = FALSE;

    if (!step) return FALSE;
    waited = WaitForSingleObject(step, 5 * 60 * 1000);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        accepted = FourStepsAccept(orvalic);
        ReleaseMutex(step);
    }
    CloseHandle(step);
    return accepted;
}

int main(int argc, char** argv)
{
    char target[MAX_PATH];
    const char* name;

    if (argc != 4) {
        fputs("usage: LumbrelInstall ORVALIC_EXE FILE DIRECTORY\n", stderr);
        return 64;
    }
    if (!LicenceAccepted(argv[1])) {
        fputs("The licence agreement was not accepted; nothing was installed.\n", stderr);
        return 2;
    }
    name = strrchr(argv[2], '\\');
    name = name ? name + 1 : argv[2];
    if (snprintf(target, sizeof target, "%s\\%s", argv[3], name) >= (int)sizeof target ||
        (!CreateDirectoryA(argv[3], NULL) && GetLastError() != ERROR_ALREADY_EXISTS) ||
        !CopyFileA(argv[2], target, FALSE)) {
        fprintf(stderr, "Cannot copy %s to %s.\n", argv[2], argv[3]);
        return 3;
    }
    return 0;
}
