#!/usr/bin/env python3
"""Renders one language of the user guide (Markdown) to a stand-alone HTML page.

usage: guide_html.py CMARK_GFM GUIDE.md LANG OUT.html

cmark-gfm (GitHub's CommonMark, with tables) turns the Markdown into HTML; this wraps it in
a page with its language, title and a small style sheet, so that any browser shows it well
without a network.
"""
import html
import re
import subprocess
import sys

STYLE = """
body { font-family: "DejaVu Sans", Arial, sans-serif; max-width: 50em; margin: 2em auto; padding: 0 1em;
       line-height: 1.5; color: #1d2733; }
h1 { border-bottom: 2px solid #2f6ea5; padding-bottom: .2em; }
h2 { margin-top: 1.8em; color: #2f6ea5; }
img { max-width: 100%; border: 1px solid #c8d0d8; }
code, pre { font-family: "DejaVu Sans Mono", monospace; background: #f2f4f6; }
pre { padding: .6em; overflow-x: auto; }
table { border-collapse: collapse; }
th, td { border: 1px solid #c8d0d8; padding: .3em .6em; text-align: left; vertical-align: top; }
nav { font-size: .9em; }
"""


def main(cmark, source, lang, target):
    markdown = open(source, encoding="utf-8").read()
    body = subprocess.run([cmark, "--extension", "table", "--to", "html"], input=markdown, capture_output=True,
                          text=True, check=True).stdout
    title = re.search(r"^# (.+)$", markdown, re.M).group(1)
    other = {"sv": ("solvo-designer-en.html", "English"), "en": ("solvo-designer-sv.html", "Svenska")}[lang]
    page = f"""<!DOCTYPE html>
<html lang="{lang}">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>{html.escape(title)}</title>
<style>{STYLE}</style>
</head>
<body>
<nav><a href="{other[0]}" hreflang="{'en' if lang == 'sv' else 'sv'}">{other[1]}</a></nav>
{body}</body>
</html>
"""
    with open(target, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    main(*sys.argv[1:])
