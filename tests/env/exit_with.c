/* exit_with STATUS: ends with the Windows exit status STATUS (decimal, any 32-bit value), for
   the emulator's own test (tests/env/emulator.sh). Without exactly one argument: status 64. */
#include <windows.h>

#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc != 2) return 64;
    ExitProcess((UINT)strtoul(argv[1], NULL, 10));
}
