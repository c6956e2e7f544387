; OrvaLic.nsh: the licence step of an NSIS installer, so that nothing is shown or copied before
; a fresh "I Accept" in OrvaLic. In the installer's script, after Unicode true:
;   !include "OrvaLic.nsh"
;   Function .onInit
;     Call OrvaLicStep
;     StrCmp $0 "accepted" +3
;       MessageBox MB_OK|MB_ICONSTOP "$0" /SD IDOK
;       Abort
;   FunctionEnd
; OrvaLicStep leaves "accepted" in $0 after a fresh "I Accept" (or the administrator's switch),
; otherwise the reason to show; it uses $0-$9 and $R0-$R3. Unattended (/S), only the switch
; /ACCEPT-LICENCE, a parameter of its own before /D=, accepts: it records that the administrator
; who runs the installer accepts the licence on the users' behalf, and OrvaLic is not shown.
; Defines, each with a default, that the script may give before the !include (or makensis with -D):
;   ORVALIC_EXE     the OrvaLic.exe to pack, as File takes it (default: OrvaLic.exe beside the script)
;   ORVALIC_SWITCH  the unattended switch
;   ORVALIC_MSG_*   the reasons left in $0 (below)

!ifndef ORVALIC_NSH
!define ORVALIC_NSH

!include "FileFunc.nsh"
!include "WordFunc.nsh"

!ifndef ORVALIC_EXE
  !define ORVALIC_EXE "OrvaLic.exe"
!endif
!ifndef ORVALIC_SWITCH
  !define ORVALIC_SWITCH "/ACCEPT-LICENCE"
!endif
!ifndef ORVALIC_MSG_BUSY
  !define ORVALIC_MSG_BUSY "Another installation is taking the licence step; try again once it has ended."
!endif
!ifndef ORVALIC_MSG_NOT_RECORDED
  !define ORVALIC_MSG_NOT_RECORDED "The licence acceptance could not be recorded."
!endif
!ifndef ORVALIC_MSG_NOT_SHOWN
  !define ORVALIC_MSG_NOT_SHOWN "The licence agreement could not be shown."
!endif
!ifndef ORVALIC_MSG_CHANGED
  !define ORVALIC_MSG_CHANGED "OrvaLic.exe was changed by another program after it was written."
!endif
!ifndef ORVALIC_MSG_NOT_REMOVED
  !define ORVALIC_MSG_NOT_REMOVED "An earlier licence answer could not be removed."
!endif
; $1 is OrvaLic's exit status here.
!ifndef ORVALIC_MSG_FAILED
  !define ORVALIC_MSG_FAILED "The licence agreement failed (exit status $1)."
!endif
!ifndef ORVALIC_MSG_NOT_ACCEPTED
  !define ORVALIC_MSG_NOT_ACCEPTED "The licence agreement was not accepted."
!endif

; The SHA-256 of the OrvaLic.exe packed, against which the extracted copy is checked.
!ifndef ORVALIC_SHA256
  !tempfile ORVALIC_SHA256_FILE
  !ifdef NSIS_WIN32_MAKENSIS
    !system 'powershell -NoProfile -Command "(Get-FileHash -Algorithm SHA256 -LiteralPath \"${ORVALIC_EXE}\").Hash" > "${ORVALIC_SHA256_FILE}"' = 0
  !else
    !system 'sha256sum "${ORVALIC_EXE}" | cut -c1-64 > "${ORVALIC_SHA256_FILE}"' = 0
  !endif
  !define /file ORVALIC_SHA256 "${ORVALIC_SHA256_FILE}"
  !delfile "${ORVALIC_SHA256_FILE}"
!endif

; ORVA.INI is one per machine: two installers' steps must not interleave, or one reads the
; other's answer. The mutex is in the global namespace, since installers in other sessions share
; the file too. The step waits up to 5 minutes for another installer's (its user reading the
; agreement), then stops; one whose owner ended without releasing it (WAIT_ABANDONED, 0x80) is
; taken: the steps start afresh.
Function OrvaLicStep
  System::Call 'kernel32::CreateMutexW(p 0, i 0, w "Global\OrvaLic.LicenceStep") p .R3'
  System::Call 'kernel32::WaitForSingleObject(p R3, i 300000) i .r1'
  StrCpy $0 "${ORVALIC_MSG_BUSY}"
  IntCmp $1 0 held
  IntCmp $1 0x80 held
    System::Call 'kernel32::CloseHandle(p R3)'
    Return
  held:
  Call OrvaLicStepHeld
  System::Call 'kernel32::ReleaseMutex(p R3)'
  System::Call 'kernel32::CloseHandle(p R3)'
FunctionEnd

Function OrvaLicStepHeld
  ; Unattended: only the switch, a parameter of its own, accepts; nothing else is an answer.
  ; NSIS's /D= takes the rest of the command line as the folder, so the switch counts only
  ; before the first /D= (written in capitals, as NSIS reads it), quoted or not.
  ${GetParameters} $2
  ${WordFindS} "$2" "/D=" "+1{" $2
  ClearErrors
  ${WordFind} " $2 " " ${ORVALIC_SWITCH} " "E+1{" $3
  IfErrors attended
    ClearErrors
    WriteINIStr "$WINDIR\ORVA.INI" "Installation" "LicenseAgreed" "1"
    StrCpy $0 "accepted"
    IfErrors 0 +2
      StrCpy $0 "${ORVALIC_MSG_NOT_RECORDED}"
    Return
  attended:

  ; OrvaLic.exe goes into a new folder of its own whose name comes from the system's
  ; cryptographic random number generator, so that no other process can know it beforehand and
  ; create it first; a folder that exists already is refused. The folder is held without
  ; sharing deletion (it cannot be renamed or removed and another put in its place), and the
  ; file, once written, is held sharing reading only (it cannot be written, replaced or deleted)
  ; and checked against the SHA-256 of the file packed, since another process could have
  ; written it between File's end and that. Both stay held until OrvaLic has ended.
  StrCpy $0 "${ORVALIC_MSG_NOT_SHOWN}"
  System::Call 'advapi32::SystemFunction036(*l .r5, i 8) i .r1'
  System::Call 'advapi32::SystemFunction036(*l .r6, i 8) i .r2'
  IntOp $1 $1 & $2
  IntOp $1 $1 & 0xFF
  StrCmp $1 0 0 +2
    Return
  StrCpy $7 "$TEMP\OrvaLic-$5$6"
  System::Call 'kernel32::CreateDirectoryW(w r7, p 0) i .r1'
  StrCmp $1 0 0 +2
    Return
  ; GENERIC_READ, FILE_SHARE_READ|FILE_SHARE_WRITE, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS
  System::Call 'kernel32::CreateFileW(w r7, i 0x80000000, i 3, p 0, i 3, i 0x02000000, p 0) p .r8'
  StrCpy $9 -1
  IntCmp $8 -1 done
  File "/oname=$7\OrvaLic.exe" "${ORVALIC_EXE}"
  ; GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING
  System::Call 'kernel32::CreateFileW(w "$7\OrvaLic.exe", i 0x80000000, i 1, p 0, i 3, i 0, p 0) p .r9'
  IntCmp $9 -1 done
  ; The SHA-256 of what the held file holds, in hexadecimal, into $3.
  StrCpy $3 ""
  System::Call 'kernel32::GetFileSize(p r9, p 0) i .r1'
  System::Alloc $1
  Pop $2
  System::Call 'kernel32::ReadFile(p r9, p r2, i r1, *i 0 r4, p 0) i .r5'
  ; PROV_RSA_AES, CRYPT_VERIFYCONTEXT; CALG_SHA_256; HP_HASHVAL
  System::Call 'advapi32::CryptAcquireContextW(*p 0 r6, p 0, p 0, i 24, i 0xF0000000) i .r5'
  System::Call 'advapi32::CryptCreateHash(p r6, i 0x800c, p 0, i 0, *p 0 r1) i .r5'
  System::Call 'advapi32::CryptHashData(p r1, p r2, i r4, i 0) i .r5'
  System::Call 'advapi32::CryptGetHashParam(p r1, i 2, p r2, *i 32, i 0) i .r5'
  IntCmp $5 0 hashed
  StrCpy $R0 0
  hex:
    IntOp $R1 $2 + $R0
    System::Call '*$R1(&i1 .R2)'
    IntOp $R2 $R2 & 0xFF
    IntFmt $R2 "%02x" $R2
    StrCpy $3 "$3$R2"
    IntOp $R0 $R0 + 1
    IntCmp $R0 32 0 hex
  hashed:
  System::Call 'advapi32::CryptDestroyHash(p r1)'
  System::Call 'advapi32::CryptReleaseContext(p r6, i 0)'
  System::Free $2
  StrCmp $3 "${ORVALIC_SHA256}" written
    StrCpy $0 "${ORVALIC_MSG_CHANGED}"
    Goto done
  written:

  ; 1. An answer left by an earlier run must not count as this one's. A removal takes only the
  ;    first of duplicated entries (keys match in any case): remove until none reads back, and
  ;    stop if one stays, since OrvaLic may end without writing and leave it to be read.
  StrCpy $4 0
  remove:
    ClearErrors
    ReadINIStr $1 "$WINDIR\ORVA.INI" "Installation" "LicenseAgreed"
    IfErrors removed
    IntOp $4 $4 + 1
    IntCmp $4 32 0 0 stuck
    DeleteINIStr "$WINDIR\ORVA.INI" "Installation" "LicenseAgreed"
    Goto remove
  stuck:
    StrCpy $0 "${ORVALIC_MSG_NOT_REMOVED}"
    Goto done
  removed:
  ; 2. Run OrvaLic and wait; if it could not be started, nothing was accepted.
  ClearErrors
  ExecWait '"$7\OrvaLic.exe"' $1
  IfErrors done
  ; 3. Any exit status but 0: nothing was written.
  StrCmp $1 "0" answered
    StrCpy $0 "${ORVALIC_MSG_FAILED}"
    Goto done
  answered:
  ; 4. Only 1 goes on: 0, a missing entry or anything else stops.
  ReadINIStr $1 "$WINDIR\ORVA.INI" "Installation" "LicenseAgreed"
  StrCpy $0 "${ORVALIC_MSG_NOT_ACCEPTED}"
  StrCmp $1 "1" 0 done
    StrCpy $0 "accepted"
  done:
  IntCmp $9 -1 +2
    System::Call 'kernel32::CloseHandle(p r9)'
  Delete "$7\OrvaLic.exe"
  IntCmp $8 -1 +2
    System::Call 'kernel32::CloseHandle(p r8)'
  RMDir "$7"
FunctionEnd

!endif
