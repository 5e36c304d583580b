#pragma once
// Names the operating system the program runs on, for texts that mention it. Windows keeps the
// product's own wording; any other system is named as itself, so no text promises a Windows
// installer or a Windows Desktop where there is none.
#include <QString>

class RunningSystem {
 public:
  enum class Kind { windows, gnuLinux, macos };

  // The system this build runs on.
  static Kind current();

  // The name the update server knows the system's installers by, asked for in the update check:
  // "windows", "linux", "macos".
  static QString updatePlatform(Kind kind = current());
  // "Windows", "Linux", "macOS".
  static QString name(Kind kind = current());
  // The installer's file kind as shown beside it: "(.exe)" on Windows, empty where the installer
  // has no such extension.
  static QString installerExtension(Kind kind = current());
  // The system and its installer kind: "Windows (.exe)", "Linux".
  static QString installer(Kind kind = current());
  // How a downloaded installer's file name ends: "-Setup.exe" on Windows; elsewhere the installer
  // is a shell script named for its system, "-Linux-Setup.sh".
  static QString installerFileEnding(Kind kind = current());
  // `text` followed by the installer's file kind when there is one: "Actualizar a v1.0 (.exe)".
  static QString withInstallerExtension(const QString& text, Kind kind = current());
};
