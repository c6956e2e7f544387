; The Lumbrel installer: nothing is shown or copied before a fresh "I Accept" in OrvaLic.
; Build with makensis, OrvaLic.exe and OrvaLic.nsh beside this script or named on the command line:
;   makensis -DORVALIC_EXE=path\to\OrvaLic.exe -DOUTFILE=LumbrelSetup.exe Lumbrel.nsi
; Run as any NSIS installer: interactively, or silently with /S and /D=directory (last);
; /ACCEPT-LICENCE accepts for an unattended install. It exits 0 once installed and 2 when the
; licence step refuses; interactively the reason is shown in a message box first.

!ifndef OUTFILE
  !define OUTFILE "LumbrelSetup.exe"
!endif

Unicode true
!include "OrvaLic.nsh"

Name "Lumbrel"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Lumbrel"
; Writing to Program Files, and clearing OrvaLic's answer in the Windows directory, need elevation.
RequestExecutionLevel admin

Page directory
Page instfiles

Function .onInit
  Call OrvaLicStep
  StrCmp $0 "accepted" +3
    MessageBox MB_OK|MB_ICONSTOP "$0" /SD IDOK
    Abort
FunctionEnd

Section "Lumbrel"
  SetOutPath "$INSTDIR"
  File "payload/Lumbrel.txt"
SectionEnd
