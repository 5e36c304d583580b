#pragma once
// The stand-in's published update: a newer version whose installer is a small script that leaves
// a marker, with its detached Ed25519 signature beside it, so the whole road of the updater can be
// tried locally. The key pair is made on the first run and kept only for this user (0600).
//
//   IXA_LOCAL_UPDATE_KEY       the private key's file; its public half is written to <file>.pub
//                              (without it a fresh key is made for this run only)
//   IXA_LOCAL_UPDATE_TAMPERED  "1": serve an installer that differs from the signed one
#include "core/running_system.h"
#include "support/fake_backend.h"

#include <QByteArray>
#include <QString>

class StandInUpdate {
 public:
  static QString version() { return QStringLiteral("0.9.5"); }
  // The system its installer script is for, as the update check names it: the one it runs on.
  static QString platform() { return RunningSystem::updatePlatform(); }
  // Named as the installer for that system is: "…-Linux-Setup.sh" on Linux.
  static QString installerPath() {
    return QStringLiteral("/storage/updates/Ixa-Asistente-Korvalis") + RunningSystem::installerFileEnding();
  }
  // Where the installer script leaves its marker, under the user's cache.
  static QString markerName() { return QStringLiteral("stand-in-installer-ran.txt"); }

  // Answers the update check, the descriptor file, the installer and its signature; the installer
  // is sent in pieces every `paceMs` so its progress can be watched. Gives the public key (base64
  // of the raw key), or an empty text when the key could not be made or read.
  static QByteArray publish(FakeBackend& backend, int paceMs = 40);

  // The script (padded to a couple of megabytes with comment lines).
  static QByteArray installerScript();
};
