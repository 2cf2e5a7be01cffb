#!/usr/bin/python3
"""Writes the translators' index catalogue from the template.

    index.py <default.pot> <xx.po>

Every msgstr is its msgid with "§" in front, so that a text shown without the mark was
never passed through the catalogue. The file is written from the template alone: no
fuzzy marks, no obsolete entries.
"""
import re
import sys

MARK = "§"
KEYWORD = re.compile(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[\d+\])?)\s+(".*")\s*$')


class Entry:
    def __init__(self):
        self.comments = []  # comment lines as they stand
        self.fields = []    # [keyword, [quoted lines]]

    def field(self, keyword):
        for k, lines in self.fields:
            if k == keyword:
                return lines
        return None


def parse(path):
    entries, cur = [], Entry()

    def flush():
        nonlocal cur
        if cur.fields:
            entries.append(cur)
        cur = Entry()

    with open(path, encoding="utf-8") as f:
        for lineno, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line.strip():
                flush()
            elif line.startswith("#~"):
                continue
            elif line.startswith("#"):
                if cur.fields:
                    flush()
                cur.comments.append(line)
            elif line.startswith('"'):
                if not cur.fields:
                    raise SystemExit(f"{path}:{lineno}: string without keyword")
                cur.fields[-1][1].append(line.strip())
            else:
                m = KEYWORD.match(line)
                if not m:
                    raise SystemExit(f"{path}:{lineno}: cannot read {line!r}")
                keyword = m.group(1)
                if keyword in ("msgctxt", "msgid") and cur.field("msgstr") is not None:
                    flush()
                if keyword == "msgid" and cur.field("msgstr[0]") is not None:
                    flush()
                cur.fields.append([keyword, [m.group(2)]])
    flush()
    return entries


def content(lines):
    """The escaped text of a field (the quoted pieces joined, quotes removed)."""
    return "".join(l[1:-1] for l in lines)


def marked(keyword, lines):
    """keyword with the lines of a msgid, the mark put before the first character."""
    out, done = [], False
    for l in lines:
        if not done and l != '""':
            l, done = '"' + MARK + l[1:], True
        out.append(l)
    if not done:  # an empty text (only the header has one)
        out[0] = '"' + MARK + '"'
    return f"{keyword} {out[0]}\n" + "".join(l + "\n" for l in out[1:])


def header_value(entry, name):
    for piece in content(entry.field("msgstr")).split("\\n"):
        if piece.startswith(name + ":"):
            return piece[len(name) + 1:].strip()
    return ""


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: index.py <default.pot> <xx.po>\n")
        return 2
    entries = parse(argv[1])
    header = next((e for e in entries if content(e.field("msgid")) == ""
                   and e.field("msgctxt") is None), None)
    body = [e for e in entries if e is not header]
    plural = any(e.field("msgid_plural") is not None for e in body)

    fields = [
        ("Project-Id-Version", (header and header_value(header, "Project-Id-Version")) or "SolvoDesigner"),
        ("Report-Msgid-Bugs-To", header and header_value(header, "Report-Msgid-Bugs-To")),
        ("POT-Creation-Date", header and header_value(header, "POT-Creation-Date")),
        ("Language", "xx"),
        ("MIME-Version", "1.0"),
        ("Content-Type", "text/plain; charset=UTF-8"),
        ("Content-Transfer-Encoding", "8bit"),
    ]
    if plural:
        fields.append(("Plural-Forms", "nplurals=2; plural=(n != 1);"))

    with open(argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write('msgid ""\nmsgstr ""\n')
        for name, value in fields:
            f.write(f'"{name}: {value or ""}\\n"\n')
        for e in body:
            f.write("\n")
            for c in e.comments:
                if c.startswith("#,"):
                    flags = [x.strip() for x in c[2:].split(",") if x.strip() != "fuzzy"]
                    if flags:
                        f.write("#, " + ", ".join(flags) + "\n")
                elif c.startswith("#|"):
                    continue  # previous msgid of a fuzzy match: meaningless here
                else:
                    f.write(c + "\n")
            for keyword, lines in e.fields:
                if keyword in ("msgctxt", "msgid", "msgid_plural"):
                    f.write(f"{keyword} {lines[0]}\n" + "".join(l + "\n" for l in lines[1:]))
            msgid, msgid_plural = e.field("msgid"), e.field("msgid_plural")
            if msgid_plural is None:
                f.write(marked("msgstr", msgid))
            else:
                f.write(marked("msgstr[0]", msgid))
                f.write(marked("msgstr[1]", msgid_plural))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
