"""readme_blocks.py DOCUMENT LANGUAGE=FILE... [--recipes LANGUAGE,...]: every code block in the
installer author's document (docs/INSTALLERS.md) is a tested example's own code or a tested
recipe. A
block of a LANGUAGE given with =FILE must appear verbatim in one of the FILEs named for it (the
example sources, which the tests build and run); a block of a --recipes language is a command
that the test readme_recipes runs as it stands; an ini block shows data. Any other block, and a
language named here without a block, fails.
readme_blocks.py --print LANGUAGE,... DOCUMENT: prints the document's blocks of those languages,
one a line as LANGUAGE, a tab and the body with backslashes and newlines escaped (printf %b
reads it back), for readme_recipes."""

import re
import sys


def blocks(path):
    """The (language, body) of every code block in the document."""
    document = open(path, encoding="utf-8").read()
    return re.findall(r"^```(\w*)\n(.*?)^```$", document, re.S | re.M)


args = sys.argv[1:]
if args[:1] == ["--print"]:
    languages = set(args[1].split(","))
    for language, body in blocks(args[2]):
        if language in languages:
            print(language + "\t" + body.replace("\\", "\\\\").replace("\n", "\\n"))
    sys.exit(0)
recipes = set()
if "--recipes" in args:
    at = args.index("--recipes")
    recipes = set(args[at + 1].split(","))
    del args[at : at + 2]
homes = {}
for arg in args[1:]:
    language, path = arg.split("=", 1)
    homes.setdefault(language, []).append((path, open(path, encoding="utf-8").read()))

found = {language: 0 for language in [*homes, *recipes]}
failures = []
for language, body in blocks(args[0]):
    if language == "ini":
        continue
    if language in recipes:
        found[language] += 1
        continue
    if language not in homes:
        failures.append(f"a {language or 'plain'} block that no test runs:\n{body}")
        continue
    found[language] += 1
    if not any(body in text for _, text in homes[language]):
        paths = " or ".join(path for path, _ in homes[language])
        failures.append(f"this {language} block is not in {paths} verbatim:\n{body}")
failures += [f"no {language} block" for language, count in found.items() if count == 0]

for failure in failures:
    print(f"FAILED: {failure}")
print(f"{sum(found.values())} blocks checked, {len(failures)} failures")
sys.exit(1 if failures else 0)
