"""Reads the first sheet of a workbook with openpyxl; prints every non-empty row as
[[reference, value, kind, number format, bold], ...] keyed by row number, and every warning
openpyxl gave while opening the file."""
import json
import math
import sys
import warnings

import openpyxl

with warnings.catch_warnings(record=True) as opening:
    warnings.simplefilter("always")
    book = openpyxl.load_workbook(sys.argv[1])
sheet = book.worksheets[0]
rows = {}
for row in sheet.iter_rows():
    cells = []
    for cell in row:
        value = cell.value
        if isinstance(value, float) and not math.isfinite(value):
            value = str(value)
        # An empty text cell shows nothing, like an absent one.
        kind = "number" if isinstance(value, (int, float)) else "text" if value not in (None, "") else "empty"
        cells.append([cell.coordinate, value, kind, cell.number_format, bool(cell.font.b)])
    rows[str(row[0].row)] = cells
print(json.dumps({"title": sheet.title, "rows": rows, "warnings": [str(w.message) for w in opening]}))
