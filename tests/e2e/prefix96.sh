# shellcheck shell=bash disable=SC2034
# Sourced by the shell tests that drive the program in the tests' 96 dpi prefix: enters that
# prefix of the environment ORVA_TESTENV names, and names what they use there.
state=${ORVA_TESTENV:?}
# shellcheck source=/dev/null
. "$state/env"
export DISPLAY=$ORVA_DISPLAY_96 WINEPREFIX=$ORVA_PREFIX_96 WINEARCH=$ORVA_ARCH_96
probe=$state/probe.exe
ini=$WINEPREFIX/drive_c/windows/ORVA.INI
dialog=${ORVA_DIALOG_CAPTION:?}
