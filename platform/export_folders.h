#pragma once
#include <QString>
#include <QStringList>
#include <memory>

// Where the system keeps the user's Desktop, downloads and documents. Only names folders; whether
// they exist is for the caller to check, and none is ever created here.
class ExportFolders {
 public:
  virtual ~ExportFolders() = default;

  static ExportFolders& instance();
  // Tests put fixed folders in place; nullptr restores the system's.
  static void setInstance(std::shared_ptr<ExportFolders> folders);

  // Folders that may be the user's Desktop, best first. Windows: the OneDrive and profile
  // Escritorio/Desktop folders; Linux: the XDG desktop folder, then ~/Escritorio.
  virtual QStringList desktopCandidates() const = 0;
  // The downloads folder, or empty when the system names none.
  virtual QString downloadsFolder() const = 0;
  // The user's documents folder: the last place for exports, kept across restarts unlike the
  // system's temporary folder.
  virtual QString documentsFolder() const = 0;
};

class SystemExportFolders : public ExportFolders {
 public:
  QStringList desktopCandidates() const override;
  QString downloadsFolder() const override;
  QString documentsFolder() const override;
};
