"""Reads a ZIP archive with Python's zipfile and prints what it sees as JSON."""
import json
import sys
import zipfile

with zipfile.ZipFile(sys.argv[1]) as archive:
    report = {
        "testzip": archive.testzip(),
        "entries": [
            {
                "name": info.filename,
                "utf8_flag": bool(info.flag_bits & 0x800),
                "compress_type": info.compress_type,
                "date_time": list(info.date_time),
                "crc": info.CRC,
                "size": info.file_size,
                "data": archive.read(info).decode("utf-8", "replace"),
            }
            for info in archive.infolist()
        ],
    }
print(json.dumps(report))
