/*
 * Swaps the process-wide folders, opener, clock and log sink for ones a test controls, so an
 * export can be judged by the files it leaves, what it asked to open and the lines it logged.
 * SetUp builds the three folders under one temporary root before it installs the fakes, and
 * TearDown puts null back in reverse order. A fixture that overrides either must call the one
 * here: first in its own SetUp, last in its own TearDown.
 */
#pragma once
// Exports into temporary folders standing in for the Desktop, downloads and documents, with a fixed
// clock, a recording opener and captured log lines; nothing reaches the user's folders or programs.
#include "core/clock.h"
#include "core/debug_log.h"
#include "platform/export_folders.h"
#include "platform/system_opener.h"
#include "services/export/report_export_service.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

class FakeExportFolders : public ExportFolders {
 public:
  QStringList desktops;
  QString downloads;
  QString documents;
  QStringList desktopCandidates() const override { return desktops; }
  QString downloadsFolder() const override { return downloads; }
  QString documentsFolder() const override { return documents; }
};

class RecordingOpener : public SystemOpener {
 public:
  QStringList files;
  QList<QUrl> urls;
  bool openFile(const QString& path) override {
    files << path;
    return true;
  }
  bool openUrl(const QUrl& url) override {
    // Refused links leave no trace in urls, so a test reading it sees just the links that passed.
    if (!isAllowedLink(url)) return false;
    urls << url;
    return true;
  }
};

class ExportTest : public ::testing::Test {
 protected:
  // 2025-03-07 09:15:02 local time.
  static QDateTime fixedMoment() { return QDateTime(QDate(2025, 3, 7), QTime(9, 15, 2)); }

  void SetUp() override {
    // A failure here makes googletest skip the test body, yet TearDown still runs.
    ASSERT_TRUE(root.isValid());
    for (const char* name : {"Desktop", "Downloads", "Documents"}) QDir(root.path()).mkdir(QString::fromLatin1(name));
    folders->desktops = {path("Desktop")};
    folders->downloads = path("Downloads");
    folders->documents = path("Documents");
    ExportFolders::setInstance(folders);
    SystemOpener::setInstance(opener);
    Clock::setInstance(FixedClock::atLocal(fixedMoment()));
    // The sink writes through this, so it has to be cleared before the fixture is destroyed.
    DebugLog::setSink([this](const QString& line) { logLines << line; });
  }

  void TearDown() override {
    DebugLog::setSink(nullptr);
    Clock::setInstance(nullptr);
    SystemOpener::setInstance(nullptr);
    ExportFolders::setInstance(nullptr);
  }

  QString path(const QString& relative) const { return QDir(root.path()).filePath(relative); }
  QStringList filesIn(const QString& relative) const { return QDir(path(relative)).entryList(QDir::Files, QDir::Name); }

  static ReportExportService& service() { return ReportExportService::instance(); }

  QTemporaryDir root;
  std::shared_ptr<FakeExportFolders> folders = std::make_shared<FakeExportFolders>();
  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
  QStringList logLines;
};
