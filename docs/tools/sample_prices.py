#!/usr/bin/env python3
"""Writes the sample price list (an .xlsx workbook) from the product data's price list.

usage: sample_prices.py PRICE_LIST.csv OUT.xlsx

The sheet has the layout the price-list import reads: two heading rows, then code, text,
price and note from the third row; the validity row GILTIG-TOM carries a real date cell.
Written with the standard library only, so the build needs no spreadsheet program; the
result opens in LibreOffice Calc and reads back through the program's own import.
"""
import csv
import datetime
import sys
import zipfile
from xml.sax.saxutils import escape

CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>"""

PACKAGE_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""

WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Prislista" sheetId="1" r:id="rId1"/></sheets>
</workbook>"""

WORKBOOK_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>"""

# Style 1 is a date (built-in number format 14), style 2 bold for the headings.
STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<fonts count="2"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font></fonts>
<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>
<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="3"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/><xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/></cellXfs>
</styleSheet>"""

COLUMNS = "ABCD"


def text_cell(ref, text, style=0):
    s = f' s="{style}"' if style else ""
    return f'<c r="{ref}" t="inlineStr"{s}><is><t xml:space="preserve">{escape(text)}</t></is></c>'


def number_cell(ref, value, style=0):
    s = f' s="{style}"' if style else ""
    return f'<c r="{ref}"{s}><v>{value}</v></c>'


def excel_serial(day):
    return (day - datetime.date(1899, 12, 30)).days


def main(source, target):
    with open(source, newline="", encoding="utf-8") as f:
        rows = list(csv.DictReader(f))
    sheet_rows = [
        [text_cell("A1", "Prislista Solvo QVA (exempel)", 2)],
        [text_cell(f"{c}2", h, 2) for c, h in zip(COLUMNS, ["Kod", "Text", "Pris (kr)", "Notering"])],
    ]
    for n, row in enumerate(rows, start=3):
        cells = [text_cell(f"A{n}", row["prod_kod"])]
        if row["prod_kod"] == "GILTIG-TOM":
            day = datetime.date.fromisoformat(row["prod_text"])
            cells.append(number_cell(f"B{n}", excel_serial(day), 1))
        elif row["prod_text"]:
            cells.append(text_cell(f"B{n}", row["prod_text"]))
        if row["prod_pris"]:
            cells.append(number_cell(f"C{n}", int(row["prod_pris"])))
        if row["prod_notering"]:
            cells.append(text_cell(f"D{n}", row["prod_notering"]))
        sheet_rows.append(cells)
    body = "".join(f'<row r="{i}">{"".join(cells)}</row>' for i, cells in enumerate(sheet_rows, start=1))
    sheet = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
             '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             f'<dimension ref="A1:D{len(sheet_rows)}"/>'
             '<cols><col min="1" max="1" width="16" customWidth="1"/><col min="2" max="2" width="60" customWidth="1"/>'
             '<col min="3" max="3" width="12" customWidth="1"/><col min="4" max="4" width="44" customWidth="1"/></cols>'
             f'<sheetData>{body}</sheetData></worksheet>')
    # A fixed time stamp: the same sources give the same file.
    stamp = (2020, 1, 1, 0, 0, 0)
    with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in [("[Content_Types].xml", CONTENT_TYPES), ("_rels/.rels", PACKAGE_RELS),
                           ("xl/workbook.xml", WORKBOOK), ("xl/_rels/workbook.xml.rels", WORKBOOK_RELS),
                           ("xl/styles.xml", STYLES), ("xl/worksheets/sheet1.xml", sheet)]:
            z.writestr(zipfile.ZipInfo(name, stamp), data, zipfile.ZIP_DEFLATED)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
