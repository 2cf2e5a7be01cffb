#!/usr/bin/python3
"""The user guide as the program ships it: both languages, every picture and link there, and
the captions of both interfaces named as the catalogues translate them.

    check_guide.py <program folder> <source tree>

For each page of <program folder>/Guide: it is HTML of its language, every <img> and relative
<a href> names a file that exists, and the sample price list is linked. For a set of the
captions a person meets on the road through the guide, the Swedish page holds the Swedish
caption and the English page the English one (po/en.po), each with the other language's
beside it. Prints every fault; exit status 1 when there is one.
"""
import html.parser
import pathlib
import re
import sys

# Captions (Swedish source texts, without the mnemonic) the guide must name in both languages.
CAPTIONS = ["Nytt projekt", "Öppna exempelprojektet", "Beräkna", "Tekniska Data", "Utskrift",
            "Skicka som e-post", "Läs in prislista", "Frirader", "Kalkyl", "Materialspecifikation",
            "Förvalsvärden", "Spara ritning", "Skriv till PDF-Fil", "Rabatt (%)", "Användarhandbok"]


class Links(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.targets, self.lang = [], None

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == "html":
            self.lang = a.get("lang")
        if tag == "img":
            self.targets.append(a.get("src", ""))
        if tag == "a" and not re.match(r"^[a-z]+:", a.get("href", "")) and not a.get("href", "").startswith("#"):
            self.targets.append(a.get("href", ""))


def translations(po):
    text = pathlib.Path(po).read_text(encoding="utf-8")
    pairs = {}
    for m in re.finditer(r'\nmsgid "(.*)"\nmsgstr "(.*)"\n', text):
        pairs[m.group(1).replace("&", "")] = m.group(2).replace("&", "")
    return pairs


def plain(page):
    # Markup and entities out, so that captions are found as a person reads them.
    text = re.sub(r"<[^>]+>", "", page)
    return re.sub(r"\s+", " ", html.unescape(text))


def main(program, source):
    faults = []
    guide = pathlib.Path(program) / "Guide"
    english = translations(pathlib.Path(source) / "po" / "en.po")
    pages = {}
    for lang in ("sv", "en"):
        page_file = guide / f"solvo-designer-{lang}.html"
        if not page_file.is_file():
            faults.append(f"missing: {page_file}")
            continue
        page = page_file.read_text(encoding="utf-8")
        links = Links()
        links.feed(page)
        if links.lang != lang:
            faults.append(f"{page_file.name}: lang is {links.lang}")
        for target in links.targets:
            if not (guide / target).is_file():
                faults.append(f"{page_file.name}: no file for {target}")
        if "exempelprislista.xlsx" not in links.targets:
            faults.append(f"{page_file.name}: the sample price list is not linked")
        pages[lang] = plain(page)
    if (guide / "images" / "README.md").exists():
        faults.append("the pictures' developer note is shipped")
    for sv in CAPTIONS:
        en = english.get(sv)
        if not en:
            faults.append(f"no English translation of {sv!r}")
            continue
        for lang, text in pages.items():
            for caption in (sv, en):
                if caption not in text:
                    faults.append(f"solvo-designer-{lang}.html does not name {caption!r}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
