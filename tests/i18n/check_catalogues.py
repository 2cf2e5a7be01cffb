#!/usr/bin/python3
"""Every text the program shows has a real translation in the catalogues.

    check_catalogues.py <source tree> <SysData.fdb>

Collects the texts the way the program translates them:
  - Tr("...") and N_("...") in src/ (xgettext), looked up as they stand;
  - TrMnemonic("...") in src/ and every translatable <string> of the Designer forms (.ui),
    looked up as the form translator does (the text, else without its "&", else without a
    trailing colon);
  - the literal texts of the report layouts (resources/reports/*.json);
  - the display texts of the system database (po/tools/dbtexts.py's columns).
Each must have a non-empty, non-fuzzy msgstr in po/da.po and po/en.po, and po/xx.po must mark
it ("§" + the text). msgfmt --statistics must report no fuzzy and no untranslated entry.
Prints every fault; exit status 1 when there is one.
"""
import json
import pathlib
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

LANGUAGES = ("da", "en")
INDEX_MARK = "§"
ESCAPES = {"n": "\n", "t": "\t", "r": "\r", '"': '"', "\\": "\\", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def unescape(text):
    out, i = [], 0
    while i < len(text):
        ch = text[i]
        if ch == "\\" and i + 1 < len(text):
            nxt = text[i + 1]
            if nxt in ESCAPES:
                out.append(ESCAPES[nxt])
                i += 2
                continue
            m = re.match(r"[0-7]{1,3}", text[i + 1:])
            if m:
                out.append(chr(int(m.group(0), 8)))
                i += 1 + len(m.group(0))
                continue
        out.append(ch)
        i += 1
    return "".join(out)


def read_po(path):
    """[(msgid, msgstr, flags)] of a catalogue (obsolete entries left out)."""
    entries = []
    cur = {"flags": set(), "fields": {}, "last": None}

    def flush():
        f = cur["fields"]
        if "msgid" in f:
            msgstr = f.get("msgstr", f.get("msgstr[0]", ""))
            entries.append((unescape(f["msgid"]), unescape(msgstr), set(cur["flags"])))
        cur["flags"].clear()
        cur["fields"] = {}
        cur["last"] = None

    keyword = re.compile(r'^(msgctxt|msgid_plural|msgid|msgstr(?:\[\d+\])?)\s+"(.*)"\s*$')
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.rstrip("\n")
            if line.startswith("#~"):
                continue
            if not line.strip():
                flush()
                continue
            if line.startswith("#,"):
                if "msgstr" in cur["fields"]:
                    flush()
                cur["flags"].update(x.strip() for x in line[2:].split(","))
            elif line.startswith("#"):
                if "msgstr" in cur["fields"]:
                    flush()
            elif line.startswith('"'):
                cur["fields"][cur["last"]] += line.strip()[1:-1]
            else:
                m = keyword.match(line)
                if not m:
                    raise SystemExit(f"{path}: cannot read {line!r}")
                if m.group(1) in ("msgid", "msgctxt") and "msgstr" in cur["fields"]:
                    flush()
                cur["fields"][m.group(1)] = m.group(2)
                cur["last"] = m.group(1)
    flush()
    return entries


def xgettext(src, keywords):
    files = sorted(str(p.relative_to(src)) for p in (src / "src").rglob("*") if p.suffix in (".cpp", ".h"))
    with tempfile.TemporaryDirectory() as tmp:
        out = pathlib.Path(tmp) / "texts.pot"
        cmd = ["xgettext", "--from-code=UTF-8", "--language=C++", "--no-location", "-o", str(out)]
        cmd += [f"--keyword={k}" for k in keywords] + files
        subprocess.run(cmd, cwd=src, check=True)
        if not out.exists():
            return set()
        return {msgid for msgid, _, _ in read_po(out) if msgid}


def ui_texts(src):
    texts = {}
    for path in sorted((src / "src").rglob("*.ui")):
        for node in ET.parse(path).getroot().iter("string"):
            if node.get("notr") == "true" or not node.text or not node.text.strip():
                continue
            texts.setdefault(node.text, str(path.relative_to(src)))
    return texts


def report_texts(src):
    texts = {}

    def literal(value, where):
        if isinstance(value, str) and value.strip() and "{" not in value and re.search(r"[^\W\d_]", value):
            texts.setdefault(value, where)

    for path in sorted((src / "resources" / "reports").glob("*.json")):
        layout = json.loads(path.read_text(encoding="utf-8"))
        where = str(path.relative_to(src))
        for band in layout.get("bands", []):
            literal(band.get("text"), where)
            literal(band.get("caption"), where)
            for column in band.get("columns", []) if isinstance(band.get("columns"), list) else []:
                if isinstance(column, dict):
                    literal(column.get("title"), where)
            for row in band.get("rows", []) if isinstance(band.get("rows"), list) else []:
                for cell in row if isinstance(row, list) else []:
                    literal(cell, where)
    return texts


def database_texts(src, db):
    sys.path.insert(0, str(src / "po" / "tools"))
    import dbtexts  # noqa: E402  (the template's own list of translated columns)

    return {text: ", ".join(refs) for text, refs in dbtexts.collect(db).items()}


def form_lookup(catalogue, text):
    """The catalogue key the form translator answers `text` from, or None."""

    def mnemonic(t):
        if t in catalogue:
            return t
        amp = t.find("&")
        if amp < 0 or amp + 1 >= len(t) or t[amp + 1] == "&":
            return None
        bare = t[:amp] + t[amp + 1:]
        return bare if bare in catalogue else None

    key = mnemonic(text)
    if key is None and text.endswith(":") and len(text) > 1:
        key = mnemonic(text[:-1])
    return key


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: check_catalogues.py <source tree> <SysData.fdb>\n")
        return 2
    src, db = pathlib.Path(argv[1]), argv[2]
    faults = []

    catalogues = {}
    for code in LANGUAGES + ("xx",):
        path = src / "po" / f"{code}.po"
        stats = subprocess.run(["msgfmt", "--check-format", "--statistics", "-o", "/dev/null", str(path)],
                               capture_output=True, text=True)
        if stats.returncode != 0:
            faults.append(f"{path}: msgfmt fails: {stats.stderr.strip()}")
        elif "fuzzy" in stats.stderr or "untranslated" in stats.stderr:
            faults.append(f"{path}: not complete: {stats.stderr.strip()}")
        entries = read_po(path)
        good = {}
        for msgid, msgstr, flags in entries:
            if msgid and msgstr and "fuzzy" not in flags:
                good[msgid] = msgstr
        catalogues[code] = good

    # (text, where, strict)
    wanted = []
    for text in sorted(xgettext(src, ["Tr", "N_"])):
        wanted.append((text, "src (Tr/N_)", True))
    for text in sorted(xgettext(src, ["TrMnemonic"])):
        wanted.append((text, "src (TrMnemonic)", False))
    for text, where in sorted(ui_texts(src).items()):
        wanted.append((text, where, False))
    for text, where in sorted(report_texts(src).items()):
        wanted.append((text, where, True))
    for text, where in sorted(database_texts(src, db).items()):
        wanted.append((text, "SysData " + where, True))

    for text, where, strict in wanted:
        keys = set()
        for code in LANGUAGES:
            cat = catalogues[code]
            key = (text if text in cat else None) if strict else form_lookup(cat, text)
            if key is None:
                faults.append(f"{code}.po: no translation of {text!r} ({where})")
            else:
                keys.add(key)
        for key in keys:
            if catalogues["xx"].get(key) != INDEX_MARK + key:
                faults.append(f"xx.po: {key!r} is not marked ({where})")

    for fault in faults:
        print(fault)
    print(f"{len(wanted)} texts checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
