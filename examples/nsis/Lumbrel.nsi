; The Lumbrel installer: nothing is shown or copied before a fresh "I Accept" in OrvaLic.
; Build with makensis, OrvaLic.exe beside this script or named on the command line:
;   makensis -DORVALIC_EXE=path\to\OrvaLic.exe -DOUTFILE=LumbrelSetup.exe Lumbrel.nsi
; Run as any NSIS installer: interactively, or silently with /S and /D=directory (last).
; /ACCEPT-LICENCE, for unattended installs, records that the administrator who runs the
; installer accepts the licence on the users' behalf, and OrvaLic is not shown.
; It exits 0 once installed and 2 when the licence step refuses; interactively the reason is
; shown in a message box first.

!ifndef ORVALIC_EXE
  !define ORVALIC_EXE "OrvaLic.exe"
!endif
!ifndef OUTFILE
  !define OUTFILE "LumbrelSetup.exe"
!endif

!include "FileFunc.nsh"
!include "WordFunc.nsh"

Unicode true
Name "Lumbrel"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Lumbrel"
; Writing to Program Files, and clearing OrvaLic's answer in the Windows directory, need elevation.
RequestExecutionLevel admin

Page directory
Page instfiles

Function .onInit
  ; Unattended: only the switch, a parameter of its own, accepts; nothing else is an answer.
  ${GetParameters} $2
  ClearErrors
  ${WordFind} " $2 " " /ACCEPT-LICENCE " "E+1{" $3
  IfErrors attended
    ClearErrors
    WriteINIStr "$WINDIR\ORVA.INI" "Installation" "LicenseAgreed" "1"
    IfErrors 0 accepted
    MessageBox MB_OK|MB_ICONSTOP "The licence acceptance could not be recorded." /SD IDOK
    Abort
  attended:

  ; The plug-ins folder is removed when the installer ends, OrvaLic.exe with it.
  InitPluginsDir
  File "/oname=$PLUGINSDIR\OrvaLic.exe" "${ORVALIC_EXE}"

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
    MessageBox MB_OK|MB_ICONSTOP "An earlier licence answer could not be removed." /SD IDOK
    Abort
  removed:
  ; 2. Run OrvaLic and wait; if it could not be started, nothing was accepted.
  ClearErrors
  ExecWait '"$PLUGINSDIR\OrvaLic.exe"' $0
  IfErrors 0 started
    MessageBox MB_OK|MB_ICONSTOP "The licence agreement could not be shown." /SD IDOK
    Abort
  started:
  ; 3. Any exit status but 0: nothing was written.
  StrCmp $0 "0" answered
    MessageBox MB_OK|MB_ICONSTOP "The licence agreement failed (exit status $0)." /SD IDOK
    Abort
  answered:
  ; 4. Only 1 goes on: 0, a missing entry or anything else stops.
  ReadINIStr $1 "$WINDIR\ORVA.INI" "Installation" "LicenseAgreed"
  StrCmp $1 "1" accepted
    MessageBox MB_OK|MB_ICONSTOP "The licence agreement was not accepted." /SD IDOK
    Abort
  accepted:
FunctionEnd

Section "Lumbrel"
  SetOutPath "$INSTDIR"
  File "payload/Lumbrel.txt"
SectionEnd
