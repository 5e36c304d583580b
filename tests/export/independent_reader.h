#pragma once
// Outside programs that read what we write, so a test checks the format and not our own idea of
// it: Python's zipfile and openpyxl, LibreOffice headless, qpdf and poppler. A missing reader
// fails the test with its name (CI installs them all).
#include "core/json.h"

#include <QString>
#include <QStringList>

namespace IndependentReader {

struct Run {
  bool ok = false;
  QString output;
  // What went wrong, for the failure message.
  QString problem;
};

// Runs a program to its end (at most 90 s) and returns its standard output.
Run run(const QString& program, const QStringList& arguments);
// One of tests/export/readers/*.py with the arguments; its output is JSON.
Json python(const QString& script, const QStringList& arguments);
// The first sheet as CSV, converted by LibreOffice headless.
QString sheetAsCsv(const QString& xlsxPath);

}  // namespace IndependentReader
