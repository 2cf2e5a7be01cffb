#!/usr/bin/python3
"""Writes the Swedish texts of the system database that the program translates on
display as a gettext template fragment.

    dbtexts.py <SysData.fdb> <output.pot>

Each text becomes one entry, once, with the tables and columns it comes from as an
extracted comment for the translators. Series names (AGG_SERIE_NAME) are product
names and stay out. The price-list texts are in as the program looks them up: the whole
text, or (for a text naming a unit, "QVA 550", "QVM M10") its pattern with each unit as
"%s", so that a list imported later with other sizes is translated as well.
"""
import re
import sqlite3
import sys

# The unit designations a price-list text names; the program's pattern is the same.
DESIGNATION = re.compile(r"\b(?:QVA|QVM) (?:\d+|M\d+)\b")

# (table, column) of every translated display text, in the order the comments list them.
COLUMNS = [
    ("AGG_TYPE", "AGG_TYPE_NAME"),
    ("delivery", "DEV_NAME"),
    ("VVX_TYPE", "VVX_NAME"),
    ("HEATER_TYPE", "HEATER_TYPE"),
    ("COOLER_TYPE", "COOLER_TYPE_NAME"),
    ("FKLASS", "FKLASS_NAMN"),
    ("spjall_type", "SPJALL_TYPE_NAME"),
    ("styr_type", "styr_type_name"),
    ("frostskydd", "frostskydd"),
    ("AGG_PART", "AGG_PART_NAME"),
    ("ACC_GROUP", "ACC_GROUP_TEXT"),
    ("ACCESSORY", "ACC_NAME"),
    ("fan_type", "FAN_TYPE_NAME"),
    ("DATA_VAR_DEF", "DATA_TEXT"),
    ("DATA_VAR_DEF", "DATA_ENHET"),
]


def quote(text):
    """One PO string literal (without wrapping)."""
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ch == "\t":
            out.append("\\t")
        elif ch == "\r":
            out.append("\\r")
        else:
            out.append(ch)
    return '"' + "".join(out) + '"'


def po_string(keyword, text):
    """keyword plus the text, split after each line feed like xgettext does."""
    if "\n" not in text[:-1]:
        return f"{keyword} {quote(text)}\n"
    parts = text.split("\n")
    lines = [p + "\n" for p in parts[:-1]] + ([parts[-1]] if parts[-1] else [])
    return f'{keyword} ""\n' + "".join(quote(p) + "\n" for p in lines)


def collect(db_path):
    # Opened read-only: the build's database must not change behind the build.
    con = sqlite3.connect(f"file:{db_path}?mode=ro", uri=True)
    sources = {}  # text -> list of "TABLE.COLUMN", first occurrence order
    try:
        for table, column in COLUMNS:
            rows = con.execute(f'SELECT "{column}" FROM "{table}"').fetchall()
            for (value,) in rows:
                if value is None:
                    continue
                text = str(value)
                if not text.strip():
                    continue
                where = f"{table}.{column}"
                refs = sources.setdefault(text, [])
                if where not in refs:
                    refs.append(where)
        # Price-list texts; the validity row holds a date, not a text.
        rows = con.execute("SELECT prod_text FROM price_list WHERE prod_kod <> 'GILTIG-TOM'").fetchall()
        for (value,) in rows:
            if value is None or not str(value).strip():
                continue
            text = DESIGNATION.sub("%s", str(value))
            where = "price_list.prod_text" + (" (pattern)" if text != str(value) else "")
            refs = sources.setdefault(text, [])
            if where not in refs:
                refs.append(where)
    finally:
        con.close()
    return sources


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: dbtexts.py <SysData.fdb> <output.pot>\n")
        return 2
    db_path, out_path = argv[1], argv[2]
    try:
        sources = collect(db_path)
    except sqlite3.Error as e:
        sys.stderr.write(f"dbtexts.py: {db_path}: {e}\n")
        return 1
    with open(out_path, "w", encoding="utf-8", newline="\n") as f:
        f.write('msgid ""\n'
                'msgstr ""\n'
                '"Project-Id-Version: SolvoDesigner\\n"\n'
                '"MIME-Version: 1.0\\n"\n'
                '"Content-Type: text/plain; charset=UTF-8\\n"\n'
                '"Content-Transfer-Encoding: 8bit\\n"\n')
        for text in sorted(sources):
            f.write("\n")
            f.write(f"#. {', '.join(sources[text])}\n")
            if "%" in text:
                # Database texts are shown as they are, never used as a format.
                f.write("#, no-c-format\n")
            f.write(po_string("msgid", text))
            f.write('msgstr ""\n')
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
