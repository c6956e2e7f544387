"""readme_prefixes.py README LIB_SH TEST_PREFIXES: the README's table of test prefixes is the
table the environment is made from (ORVA_PREFIX_TABLE in tests/env/lib.sh), row for row and
column for column, and its last column names exactly the GoogleTest runs that CTest has in that
prefix (TEST_PREFIXES, written by tests/CMakeLists.txt: a line "TEST PREFIX" for each test
labelled prefix=PREFIX)."""

import re
import subprocess
import sys

HEADER = "| prefix | architecture | density | MS Sans Serif drawn with | Windows reported | tests run there |"

readme_path, lib_sh, test_prefixes = sys.argv[1:]
failures = []

code_rows = subprocess.run(
    ["bash", "-c", '. "$1" && printf "%s\\n" "${ORVA_PREFIX_TABLE[@]}"', "table", lib_sh],
    check=True, capture_output=True, text=True).stdout.split("\n")
code = [row.split() for row in code_rows if row.strip()]

tests_in = {}
for line in open(test_prefixes, encoding="utf-8"):
    if line.strip():
        test, prefix = line.split()
        tests_in.setdefault(prefix, set()).add(test)

readme = open(readme_path, encoding="utf-8").read().split("\n")
if HEADER not in readme:
    sys.exit(f"{readme_path}: no table headed {HEADER}")
documented = []
for line in readme[readme.index(HEADER) + 2:]:
    if not line.startswith("|"):
        break
    cells = [cell.strip() for cell in line.strip("|").split("|")]
    documented.append([cell.strip("`") for cell in cells[:5]] + [set(re.findall(r"`([^`]+)`", cells[5]))])

if [row[:5] for row in documented] != code:
    failures.append("the README's rows differ from ORVA_PREFIX_TABLE:\n  README: "
                    + "\n          ".join(" ".join(row[:5]) for row in documented)
                    + "\n  code:   " + "\n          ".join(" ".join(row) for row in code))
for row in documented:
    name, tests = row[0], row[5]
    registered = tests_in.get(name, set())
    if tests != registered:
        failures.append(f"prefix {name}: the README names {sorted(tests)}, CTest runs {sorted(registered)}")
for name in sorted(set(tests_in) - {row[0] for row in documented}):
    failures.append(f"CTest runs tests in prefix {name}, which the README's table lacks")

for failure in failures:
    print("FAILED:", failure)
print(f"readme_prefixes: {len(code)} prefixes, {sum(map(len, tests_in.values()))} tests, "
      f"{len(failures)} differences")
sys.exit(1 if failures else 0)
