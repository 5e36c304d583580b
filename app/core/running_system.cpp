/*
 * Fixes the system at compile time and derives its wordings from name(), so a new spelling there
 * also reaches the update platform and the installer file endings outside Windows.
 */
#include "core/running_system.h"

RunningSystem::Kind RunningSystem::current() {
#if defined(Q_OS_WIN)
  return Kind::windows;
#elif defined(Q_OS_MACOS)
  return Kind::macos;
#else
  // Any target that is neither Windows nor macOS lands here, so a BSD build also reads as Linux.
  return Kind::gnuLinux;
#endif
}

QString RunningSystem::name(Kind kind) {
  switch (kind) {
    case Kind::windows:
      return QStringLiteral("Windows");
    case Kind::macos:
      return QStringLiteral("macOS");
    case Kind::gnuLinux:
      break;
  }
  return QStringLiteral("Linux");
}

QString RunningSystem::updatePlatform(Kind kind) { return name(kind).toLower(); }

QString RunningSystem::installerExtension(Kind kind) {
  return kind == Kind::windows ? QStringLiteral("(.exe)") : QString();
}

QString RunningSystem::installerFileEnding(Kind kind) {
  if (kind == Kind::windows) return QStringLiteral("-Setup.exe");
  return QStringLiteral("-") + name(kind) + QStringLiteral("-Setup.sh");
}

QString RunningSystem::installer(Kind kind) { return withInstallerExtension(name(kind), kind); }

QString RunningSystem::withInstallerExtension(const QString& text, Kind kind) {
  const QString extension = installerExtension(kind);
  // Without an extension the text stays as it is, with no trailing blank.
  return extension.isEmpty() ? text : text + QLatin1Char(' ') + extension;
}
