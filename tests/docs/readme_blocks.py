"""readme_blocks.py README NSIS_SCRIPT C_SOURCE: every recipe in the README's "For installer
authors" section is a tested example's own code. An nsis block must appear verbatim in the NSIS
script, a c block in the C source (both built and run by the tests); an ini block shows data, and
any other block is a recipe that no test runs."""

import re
import sys

readme, nsis, c = (open(path, encoding="utf-8").read() for path in sys.argv[1:4])
section = re.search(r"^## For installer authors\n(.*?)(?=^## )", readme, re.S | re.M)
if not section:
    sys.exit('README.md: no section "## For installer authors"')

homes = {"nsis": (sys.argv[2], nsis), "c": (sys.argv[3], c)}
found = {language: 0 for language in homes}
failures = []
for language, body in re.findall(r"^```(\w*)\n(.*?)^```$", section.group(1), re.S | re.M):
    if language == "ini":
        continue
    if language not in homes:
        failures.append(f"a {language or 'plain'} block that no test runs:\n{body}")
        continue
    found[language] += 1
    path, text = homes[language]
    if body not in text:
        failures.append(f"this {language} block is not in {path} verbatim:\n{body}")
failures += [f"no {language} block" for language, count in found.items() if count == 0]

for failure in failures:
    print(f"FAILED: {failure}")
print(f"{sum(found.values())} blocks checked, {len(failures)} failures")
sys.exit(1 if failures else 0)
