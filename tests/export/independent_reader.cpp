/*
 * Starts outside programs and hands back what they print as text, JSON or CSV. Both python and
 * sheetAsCsv go through run, which never fails a test itself: it puts the reason in problem and
 * leaves ok false. Those two turn that into a non-fatal failure and still return a value, so the
 * calling test goes on.
 */
#include "independent_reader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace IndependentReader {

Run run(const QString& program, const QStringList& arguments) {
  Run result;
  if (!QFileInfo(program).isExecutable() && QStandardPaths::findExecutable(program).isEmpty()) {
    result.problem = program + QStringLiteral(" is not installed (scripts/install-deps.sh installs it)");
    return result;
  }
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(90000)) {
    process.kill();
    result.problem = program + QStringLiteral(" did not finish");
    return result;
  }
  // QProcess buffers both channels while it waits, so a program that prints a lot cannot block on
  // a full pipe before this read.
  result.output = QString::fromUtf8(process.readAllStandardOutput());
  // The exit code means something only after a normal exit, so a crash is ruled out first.
  result.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  if (!result.ok) result.problem = program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
  return result;
}

Json python(const QString& script, const QStringList& arguments) {
  const QString scriptPath = QDir(qEnvironmentVariable("IXA_SOURCE_DIR")).filePath(QStringLiteral("tests/export/readers/") + script);
  // Debian's interpreter holds the Debian modules (openpyxl); a python3 earlier on PATH may not.
  const QString interpreter = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                      : QStringLiteral("python3");
  const Run result = run(interpreter, QStringList{scriptPath} + arguments);
  EXPECT_TRUE(result.ok) << result.problem.toStdString();
  if (!result.ok) return Json();
  // With exceptions off, output that is not JSON gives a discarded value instead of throwing.
  return Json::parse(result.output.toStdString(), nullptr, false);
}

QString sheetAsCsv(const QString& xlsxPath) {
  QTemporaryDir out;
  // A fresh profile for each call keeps the conversion away from the user's settings and from a
  // LibreOffice already running.
  QTemporaryDir profile;
  const Run result = run(QStringLiteral("soffice"),
                         {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                          QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                          QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true,false"),
                          QStringLiteral("--outdir"), out.path(), xlsxPath});
  EXPECT_TRUE(result.ok) << result.problem.toStdString();
  QFile csv(QDir(out.path()).filePath(QFileInfo(xlsxPath).completeBaseName() + QStringLiteral(".csv")));
  // A clean exit does not prove that a file was written, so its absence is a failure of its own.
  if (!csv.open(QIODevice::ReadOnly)) {
    ADD_FAILURE() << "LibreOffice wrote no CSV: " << result.output.toStdString();
    return {};
  }
  return QString::fromUtf8(csv.readAll());
}

}  // namespace IndependentReader
