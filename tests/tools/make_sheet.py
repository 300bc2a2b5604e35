#!/usr/bin/python3
"""Writes a test spreadsheet: make_sheet.py FORMAT OUTPUT CELLS.json

FORMAT is xls (python3-xlwt, BIFF8), xlsx (python3-openpyxl) or html (an
HTML table, as some exports are saved under an .xls name). CELLS.json holds
{"rows": [[cell, ...], ...]} where a cell is null (empty), a number, a text,
or {"date": "YYYY-MM-DD"}. Rows and cells start at A1."""
import datetime
import html
import json
import sys


def cell_value(cell):
    if isinstance(cell, dict) and "date" in cell:
        return datetime.date.fromisoformat(cell["date"])
    return cell


def write_xls(rows, out):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Sheet1")
    date_style = xlwt.easyxf(num_format_str="YYYY-MM-DD")
    for r, row in enumerate(rows):
        for c, cell in enumerate(row):
            value = cell_value(cell)
            if value is None:
                continue
            if isinstance(value, datetime.date):
                sheet.write(r, c, value, date_style)
            else:
                sheet.write(r, c, value)
    book.save(out)


def write_xlsx(rows, out):
    import openpyxl
    book = openpyxl.Workbook()
    sheet = book.active
    for r, row in enumerate(rows):
        for c, cell in enumerate(row):
            value = cell_value(cell)
            if value is None:
                continue
            target = sheet.cell(row=r + 1, column=c + 1, value=value)
            if isinstance(value, datetime.date):
                target.number_format = "yyyy-mm-dd"
    book.save(out)


def write_html(rows, out):
    lines = ['<html><head><meta http-equiv="Content-Type" content="text/html; charset=utf-8"></head><body><table>']
    for row in rows:
        cells = []
        for cell in row:
            value = cell_value(cell)
            text = "" if value is None else value.isoformat() if isinstance(value, datetime.date) else str(value)
            cells.append("<td>%s</td>" % html.escape(text))
        lines.append("<tr>%s</tr>" % "".join(cells))
    lines.append("</table></body></html>")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    fmt, out, cells = sys.argv[1:4]
    with open(cells, encoding="utf-8") as f:
        rows = json.load(f)["rows"]
    {"xls": write_xls, "xlsx": write_xlsx, "html": write_html}[fmt](rows, out)


if __name__ == "__main__":
    main()
