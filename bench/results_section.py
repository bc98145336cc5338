"""Writes one benchmark's section of bench/RESULTS.md (used by the bench/*/run.sh scripts)."""

import re


def write_section(name, section, path="bench/RESULTS.md", first=False):
    """Replaces the lines from <!-- name:begin --> to <!-- name:end --> with
    section (which holds both markers), or adds it: at the end, or before the
    first section when first is true; prints it too."""
    begin, end = f"<!-- {name}:begin -->", f"<!-- {name}:end -->"
    text = open(path).read()
    if begin in text:
        text = re.sub(re.escape(begin) + r".*?" + re.escape(end) + r"\n", lambda _: section, text, flags=re.S)
    elif first and "<!-- " in text:
        at = text.index("<!-- ")
        text = text[:at] + section + "\n" + text[at:]
    else:
        text = text.rstrip("\n") + "\n\n" + section
    open(path, "w").write(text)
    print(section)
