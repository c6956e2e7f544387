; The peer: what a stock installer builder makes of the same step, a single licence page
; holding the same agreement, then the end. It installs nothing and writes nothing.
; bench/CMakeLists.txt passes AGREEMENT (a UTF-8 copy of the agreement) and OUTFILE.

!ifndef AGREEMENT
  !error "define AGREEMENT, the agreement text file"
!endif
!ifndef OUTFILE
  !error "define OUTFILE, the installer to write"
!endif

Unicode true
Name "Lumbrel"
OutFile "${OUTFILE}"
RequestExecutionLevel user
SilentInstall normal
ShowInstDetails nevershow
LicenseData "${AGREEMENT}"

Page license
; Accepting ends the installer at once: there is no instfiles page, and the one section that
; makensis insists on stays empty.
!pragma warning disable 8000
Section
SectionEnd
