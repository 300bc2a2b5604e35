#!/usr/bin/python3
"""Writes a test spreadsheet: make_sheet.py FORMAT OUTPUT CELLS.json

FORMAT is xls (python3-xlwt, BIFF8), xlsx (python3-openpyxl) or html (an
HTML table, as some exports are saved under an .xls name). CELLS.json holds
{"rows": [[cell, ...], ...], "html": {...}} where a cell is
  null                      empty
  a number or a text        as it stands
  {"date": "YYYY-MM-DD"}    a date, shown as YYYY-MM-DD
  {"formula": "80+5"}       a formula (xls, xlsx; the HTML holds its text)
and, for html only,
  {"text": "...", "colspan": n, "rowspan": n}   a spanned cell
  {"markup": "..."}                             the cell's inner HTML as written.
Rows and cells start at A1. The optional "html" object shapes the page:
  "charset"     the charset its meta element names (null: no meta element)
  "encoding"    the bytes' encoding (utf-8 by default; euc-kr, utf-16 ...)
  "bom"         a byte order mark first
  "text_hint"   every cell carries the spreadsheet text-format style hint
  "head"        more markup for the head (styles, links)
  "before", "after"  markup before and after the table."""
import datetime
import html
import json
import sys


def cell_value(cell):
    if isinstance(cell, dict) and "date" in cell:
        return datetime.date.fromisoformat(cell["date"])
    return cell


def write_xls(rows, out, options):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    for r, row in enumerate(rows):
        for c, cell in enumerate(row):
            value = cell_value(cell)
            if value is None:
                continue
            if isinstance(value, dict) and "formula" in value:
                sheet.write(r, c, xlwt.Formula(value["formula"]))
            elif isinstance(value, datetime.date):
                sheet.write(r, c, value, date_style)
            else:
                sheet.write(r, c, value)
    book.save(out)


def write_xlsx(rows, out, options):
    import openpyxl
    if len(rows) > 5000:
        # Large sheets in the write-only mode (plain values, far faster).
        book = openpyxl.Workbook(write_only=True)
        sheet = book.create_sheet()
        for row in rows:
            values = []
            for cell in row:
                value = cell_value(cell)
                if isinstance(value, dict) and "formula" in value:
                    value = "=" + value["formula"]
                values.append(value)
            sheet.append(values)
        book.save(out)
        return
    book = openpyxl.Workbook()
    sheet = book.active
    for r, row in enumerate(rows):
        for c, cell in enumerate(row):
            value = cell_value(cell)
            if value is None:
                continue
            if isinstance(value, dict) and "formula" in value:
                value = "=" + value["formula"]
            target = sheet.cell(row=r + 1, column=c + 1, value=value)
            if isinstance(value, datetime.date):
                target.number_format = "yyyy-mm-dd"
    book.save(out)


def html_cell(cell, hint):
    style = ' style="mso-number-format:\'\\@\'"' if hint else ""
    attrs = ""
    if isinstance(cell, dict) and "markup" in cell:
        return "<td%s>%s</td>" % (style, cell["markup"])
    if isinstance(cell, dict) and "text" in cell:
        for span in ("colspan", "rowspan"):
            if span in cell:
                attrs += ' %s="%d"' % (span, cell[span])
        cell = cell["text"]
    value = cell_value(cell)
    if isinstance(value, dict) and "formula" in value:
        value = "=" + value["formula"]
    text = "" if value is None else value.isoformat() if isinstance(value, datetime.date) else str(value)
    return "<td%s%s>%s</td>" % (attrs, style, html.escape(text))


def write_html(rows, out, options):
    charset = options.get("charset", "utf-8")
    meta = ('<meta http-equiv="Content-Type" content="text/html; charset=%s">' % charset) if charset else ""
    lines = ["<html><head>%s%s</head><body>%s<table>" % (meta, options.get("head", ""), options.get("before", ""))]
    hint = options.get("text_hint", False)
    for row in rows:
        lines.append("<tr>%s</tr>" % "".join(html_cell(cell, hint) for cell in row))
    lines.append("</table>%s</body></html>" % options.get("after", ""))
    encoding = options.get("encoding", "utf-8")
    data = "\n".join(lines).encode(encoding)
    if options.get("bom"):
        data = "\ufeff".encode(encoding) + data if encoding != "utf-16" else data
    with open(out, "wb") as f:
        f.write(data)


def main():
    fmt, out, cells = sys.argv[1:4]
    with open(cells, encoding="utf-8") as f:
        spec = json.load(f)
    {"xls": write_xls, "xlsx": write_xlsx, "html": write_html}[fmt](spec["rows"], out, spec.get("html", {}))


if __name__ == "__main__":
    main()
