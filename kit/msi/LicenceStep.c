/* The licence step of a Windows Installer package (OrvaLicStep.wxi puts it there): an immediate
 * custom action, run first in the execute sequence of a first installation. It takes the four
 * steps with the OrvaLic.exe that the package carries in its Binary table, or, when the
 * administrator has given ORVALIC_ACCEPT_LICENCE=1, records the acceptance without asking anyone.
 * Returns ERROR_SUCCESS only after "I Accept"; ERROR_INSTALL_USEREXIT (msiexec exits 1602) after a
 * decline, ERROR_INSTALL_FAILURE (1603) when there is no answer to read. Its lines in the
 * installation log start "OrvaLic:". */
#include <windows.h>

#include <msi.h>
#include <msiquery.h>
#include <ntsecapi.h>
#include <shlobj.h>
#include <stdio.h>
#include <string.h>

#define ENTRY_SECTION L"Installation"
#define ENTRY_KEY L"LicenseAgreed"

/* A line in the installation log (msiexec /l*v). */
static void Log(MSIHANDLE install, const wchar_t* text)
{
    MSIHANDLE record = MsiCreateRecord(0);
    MsiRecordSetStringW(record, 0, text);
    MsiProcessMessage(install, INSTALLMESSAGE_INFO, record);
    MsiCloseHandle(record);
}

/* TRUE when the property `name` is exactly `value`. */
static BOOL PropertyIs(MSIHANDLE install, const wchar_t* name, const wchar_t* value)
{
    wchar_t text[8];
    DWORD length = ARRAYSIZE(text);
    return MsiGetPropertyW(install, name, text, &length) == ERROR_SUCCESS && wcscmp(text, value) == 0;
}

/* The package's OrvaLic.exe (Binary row OrvaLicExe), read into memory; HeapFree it. */
static char* ReadOrvaLic(MSIHANDLE install, DWORD* size)
{
    MSIHANDLE database = MsiGetActiveDatabase(install), view = 0, record = 0;
    char* bytes = NULL;
    DWORD length;

    if (!database) return NULL;
    if (MsiDatabaseOpenViewW(database, L"SELECT `Data` FROM `Binary` WHERE `Name`='OrvaLicExe'", &view) ==
            ERROR_SUCCESS &&
        MsiViewExecute(view, 0) == ERROR_SUCCESS && MsiViewFetch(view, &record) == ERROR_SUCCESS) {
        *size = MsiRecordDataSize(record, 1);
        length = *size;
        bytes = *size ? HeapAlloc(GetProcessHeap(), 0, *size) : NULL;
        if (bytes && (MsiRecordReadStream(record, 1, bytes, &length) != ERROR_SUCCESS || length != *size)) {
            HeapFree(GetProcessHeap(), 0, bytes);
            bytes = NULL;
        }
    }
    if (record) MsiCloseHandle(record);
    if (view) MsiCloseHandle(view);
    MsiCloseHandle(database);
    return bytes;
}

/* TRUE when `file`, from its start, holds `size` bytes and they are `bytes`. */
static BOOL HoldsExactly(HANDLE file, const char* bytes, DWORD size)
{
    char buffer[16384];
    DWORD at = 0, length;

    if (GetFileSize(file, NULL) != size) return FALSE;
    while (at < size) {
        if (!ReadFile(file, buffer, sizeof buffer, &length, NULL) || length == 0 || length > size - at ||
            memcmp(buffer, bytes + at, length) != 0)
            return FALSE;
        at += length;
    }
    return TRUE;
}

/* Writes the package's OrvaLic.exe to `exe`, a file that must not exist yet, and gives a handle
 * that keeps it as written until closed, or INVALID_HANDLE_VALUE. While it is written no other
 * process can open it (no sharing); it is then reopened sharing reading only, so that no other
 * process can write, replace, rename or delete it while the handle is open, and checked against
 * what was written, since another could have written it between the two. */
static HANDLE ExtractOrvaLic(MSIHANDLE install, const wchar_t* exe)
{
    DWORD size = 0, done = 0;
    char* bytes = ReadOrvaLic(install, &size);
    HANDLE file, held = INVALID_HANDLE_VALUE;
    BOOL written;

    if (!bytes) return INVALID_HANDLE_VALUE;
    file = CreateFileW(exe, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file != INVALID_HANDLE_VALUE) {
        written = WriteFile(file, bytes, size, &done, NULL) && done == size;
        written = CloseHandle(file) && written;
        if (written)
            held = CreateFileW(exe, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
        if (held != INVALID_HANDLE_VALUE && !HoldsExactly(held, bytes, size)) {
            Log(install, L"OrvaLic: OrvaLic.exe was changed by another program after it was written.");
            CloseHandle(held);
            held = INVALID_HANDLE_VALUE;
        }
    }
    HeapFree(GetProcessHeap(), 0, bytes);
    return held;
}

/* Why the step stops, in the installation log and, where the user sees msiexec's messages (every
 * UI level but /qn), in a message box. */
static void Fail(MSIHANDLE install, const wchar_t* text)
{
    MSIHANDLE record = MsiCreateRecord(0);
    Log(install, text);
    MsiRecordSetStringW(record, 0, text);
    MsiProcessMessage(install, (INSTALLMESSAGE)(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR), record);
    MsiCloseHandle(record);
}

/* A new folder for OrvaLic.exe alone in the temporary folder. Its name comes from the system's
 * cryptographic random number generator, so that no other process can know it beforehand and
 * create it first with a program of its own inside; a folder that exists already is refused,
 * never reused. Gives the reason it failed, or NULL. */
static const wchar_t* MakeFreshFolder(wchar_t* folder, DWORD size)
{
    /* "OrvaLic-", 32 hexadecimal digits, "\OrvaLic.exe" and the terminating null. */
    const DWORD room = 8 + 32 + 12 + 1;
    wchar_t temp[MAX_PATH + 8];
    unsigned char random[16];
    DWORD length = GetTempPathW(ARRAYSIZE(temp), temp);
    unsigned i;
    int at;

    if (length == 0 || length >= ARRAYSIZE(temp)) return L"OrvaLic: the temporary folder could not be found.";
    if (length + room > MAX_PATH) {
        /* msiexec takes a temporary folder whose path leaves no room for OrvaLic.exe's below
         * MAX_PATH, which CreateProcess needs (under Wine even a short form of it fails): the
         * Windows directory's Temp instead, where every user may make a folder of their own. */
        length = GetWindowsDirectoryW(temp, MAX_PATH);
        if (length == 0 || length + 6 + room > MAX_PATH) return L"OrvaLic: the Windows directory could not be found.";
        wcscat(temp, L"\\Temp\\");
    }
    if (!RtlGenRandom(random, sizeof random)) return L"OrvaLic: no random name for the temporary folder.";
    at = _snwprintf(folder, size, L"%lsOrvaLic-", temp);
    for (i = 0; i < sizeof random && at > 0 && (DWORD)at + 3 <= size; ++i, at += 2)
        _snwprintf(folder + at, 3, L"%02x", random[i]);
    if (i < sizeof random || !CreateDirectoryW(folder, NULL))
        return L"OrvaLic: no new folder for OrvaLic.exe could be made in the temporary folder; set TEMP and TMP "
               L"to a folder with a shorter path.";
    return NULL;
}

/* Whether Windows virtualises the started process `orvalic`. Its manifest declares no execution
 * level, so under a limited token with UAC its writes to the Windows directory land in the
 * user's VirtualStore instead. Wine has no virtualisation: there the query fails or gives 0; the
 * virtualised branch is reasoned, not tested. */
static BOOL Virtualised(HANDLE orvalic)
{
    HANDLE token;
    DWORD virtualised = 0, length = 0;

    if (OpenProcessToken(orvalic, TOKEN_QUERY, &token)) {
        if (!GetTokenInformation(token, TokenVirtualizationEnabled, &virtualised, sizeof virtualised, &length))
            virtualised = 0;
        CloseHandle(token);
    }
    return virtualised != 0;
}

/* The ORVA.INI of the Windows directory, or, for a virtualised process, the user's VirtualStore
 * copy of it. */
static BOOL IniFile(BOOL virtualised, wchar_t* ini, DWORD size)
{
    wchar_t windows[MAX_PATH], local[MAX_PATH];
    UINT windowsLength = GetWindowsDirectoryW(windows, MAX_PATH);

    if (windowsLength == 0 || windowsLength >= MAX_PATH) return FALSE;
    if (virtualised) {
        /* C:\Windows is redirected to %LOCALAPPDATA%\VirtualStore\Windows. */
        if (SHGetFolderPathW(NULL, CSIDL_LOCAL_APPDATA, NULL, SHGFP_TYPE_CURRENT, local) != S_OK) return FALSE;
        return _snwprintf(ini, size, L"%ls\\VirtualStore%ls\\ORVA.INI", local, windows + 2) > 0;
    }
    return _snwprintf(ini, size, L"%ls\\ORVA.INI", windows) > 0;
}

/* Runs OrvaLic.exe from `exe` and reads its answer: ERROR_SUCCESS for "I Accept". */
static UINT RunOrvaLic(MSIHANDLE install, const wchar_t* exe)
{
    STARTUPINFOW si = {0};
    PROCESS_INFORMATION pi;
    DWORD status = 1; /* kept if the status cannot be read: a failure */
    wchar_t ini[MAX_PATH + 40], agreed[4];
    int removals = 0;

    si.cb = sizeof si;
    /* Started suspended: which ORVA.INI it will write is known only once its process exists. */
    if (!CreateProcessW(exe, NULL, NULL, NULL, FALSE, CREATE_SUSPENDED, NULL, NULL, &si, &pi)) {
        wchar_t text[80];
        _snwprintf(text, ARRAYSIZE(text), L"OrvaLic: OrvaLic.exe could not be started (error %lu).", GetLastError());
        text[ARRAYSIZE(text) - 1] = L'\0';
        Log(install, text);
        return ERROR_INSTALL_FAILURE;
    }
    if (!IniFile(Virtualised(pi.hProcess), ini, ARRAYSIZE(ini))) {
        Log(install, L"OrvaLic: the licence agreement's file could not be found.");
        TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        return ERROR_INSTALL_FAILURE;
    }
    /* 1. An answer left by an earlier run must not count as this one's. A removal takes only the
     *    first of duplicated entries (keys match in any case): remove until none reads back, and
     *    stop if one stays, since OrvaLic may end without writing and leave it to be read. */
    while (GetPrivateProfileStringW(ENTRY_SECTION, ENTRY_KEY, L"", agreed, ARRAYSIZE(agreed), ini) > 0) {
        if (++removals > 32) {
            Log(install, L"OrvaLic: an earlier licence answer could not be removed.");
            TerminateProcess(pi.hProcess, 1);
            CloseHandle(pi.hThread);
            CloseHandle(pi.hProcess);
            return ERROR_INSTALL_FAILURE;
        }
        WritePrivateProfileStringW(ENTRY_SECTION, ENTRY_KEY, NULL, ini);
    }
    /* 2. Run OrvaLic and wait. */
    ResumeThread(pi.hThread);
    WaitForSingleObject(pi.hProcess, INFINITE);
    GetExitCodeProcess(pi.hProcess, &status);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    /* 3. Any exit status but 0: nothing was written. */
    if (status != 0) {
        Log(install, L"OrvaLic: the licence agreement failed; nothing was recorded.");
        return ERROR_INSTALL_FAILURE;
    }
    /* 4. Only 1 goes on; 0 is a decline; a missing entry or anything else is no answer. */
    GetPrivateProfileStringW(ENTRY_SECTION, ENTRY_KEY, L"", agreed, ARRAYSIZE(agreed), ini);
    if (wcscmp(agreed, L"1") == 0) return ERROR_SUCCESS;
    if (wcscmp(agreed, L"0") == 0) {
        Log(install, L"OrvaLic: the licence agreement was declined.");
        return ERROR_INSTALL_USEREXIT;
    }
    Log(install, L"OrvaLic: the licence agreement recorded no answer.");
    return ERROR_INSTALL_FAILURE;
}

/* Unattended: the administrator who deploys the package accepts on the users' behalf. */
static UINT RecordAdministratorsAcceptance(MSIHANDLE install)
{
    wchar_t ini[MAX_PATH + 16];

    /* The installer's own view of the Windows directory: msiexec is not virtualised. */
    if (!IniFile(FALSE, ini, ARRAYSIZE(ini))) return ERROR_INSTALL_FAILURE;
    if (!WritePrivateProfileStringW(ENTRY_SECTION, ENTRY_KEY, L"1", ini)) {
        Log(install, L"OrvaLic: the licence acceptance could not be recorded.");
        return ERROR_INSTALL_FAILURE;
    }
    Log(install, L"OrvaLic: the licence was accepted by ORVALIC_ACCEPT_LICENCE=1.");
    return ERROR_SUCCESS;
}

/* The licence step proper: the administrator's property, or OrvaLic.exe's four steps. */
static UINT TakeLicenceStep(MSIHANDLE install)
{
    wchar_t folder[MAX_PATH], exe[MAX_PATH + 16];
    HANDLE heldFolder, heldExe = INVALID_HANDLE_VALUE;
    UINT result = ERROR_INSTALL_FAILURE;
    const wchar_t* failure;

    /* Only this property, given as exactly 1, answers for the user; no other is read. */
    if (PropertyIs(install, L"ORVALIC_ACCEPT_LICENCE", L"1")) return RecordAdministratorsAcceptance(install);

    failure = MakeFreshFolder(folder, ARRAYSIZE(folder));
    if (failure) {
        Fail(install, failure);
        return ERROR_INSTALL_FAILURE;
    }
    /* Held without sharing deletion: no other process can rename or remove the folder and put
     * another in its place until OrvaLic has run. */
    heldFolder = CreateFileW(folder, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, NULL);
    _snwprintf(exe, ARRAYSIZE(exe), L"%ls\\OrvaLic.exe", folder);
    exe[ARRAYSIZE(exe) - 1] = L'\0';
    if (heldFolder != INVALID_HANDLE_VALUE) heldExe = ExtractOrvaLic(install, exe);
    if (heldExe != INVALID_HANDLE_VALUE) {
        /* Started while held: the file that runs is the one written. */
        result = RunOrvaLic(install, exe);
        CloseHandle(heldExe);
    } else {
        Log(install, L"OrvaLic: OrvaLic.exe could not be written out of the package.");
    }
    if (heldFolder != INVALID_HANDLE_VALUE) CloseHandle(heldFolder);
    DeleteFileW(exe);
    RemoveDirectoryW(folder);
    return result;
}

/* ORVA.INI is one per machine: two installers' steps must not interleave, or one reads the
 * other's answer. The mutex is in the global namespace, since installers in other sessions share
 * the file too. The step waits up to 5 minutes for another installer's (its user reading the
 * agreement), then fails; one whose owner ended without releasing it (WAIT_ABANDONED) is taken:
 * the steps start afresh. */
UINT __stdcall LicenceStep(MSIHANDLE install)
{
    HANDLE step = CreateMutexW(NULL, FALSE, L"Global\\OrvaLic.LicenceStep");
    DWORD waited;
    UINT result = ERROR_INSTALL_FAILURE;

    if (!step) {
        Log(install, L"OrvaLic: the licence step's mutex could not be made.");
        return ERROR_INSTALL_FAILURE;
    }
    waited = WaitForSingleObject(step, 5 * 60 * 1000);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        result = TakeLicenceStep(install);
        ReleaseMutex(step);
    } else {
        Log(install, L"OrvaLic: another installation's licence step did not end within 5 minutes.");
    }
    CloseHandle(step);
    return result;
}
