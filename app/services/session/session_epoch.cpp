/*
 * Keeps a process-wide counter and a list of callbacks tied to owner objects; advancing raises the
 * counter first, so a callback that reads it already sees the new value.
 */
#include "services/session/session_epoch.h"

#include <QObject>
#include <QPointer>
#include <vector>

namespace {
quint64 epoch = 0;

struct Dropper {
  QPointer<QObject> owner;
  std::function<void()> drop;
};

std::vector<Dropper>& droppers() {
  static std::vector<Dropper> all;
  return all;
}
}  // namespace

namespace SessionEpoch {
quint64 current() { return epoch; }

void advance() {
  ++epoch;
  std::vector<Dropper>& all = droppers();
  std::erase_if(all, [](const Dropper& dropper) { return dropper.owner.isNull(); });
  // A copy: a drop may register another owner.
  const std::vector<Dropper> now = all;
  for (const Dropper& dropper : now) {
    // An earlier drop in this same pass may have destroyed this owner, so it is checked again.
    if (dropper.owner) dropper.drop();
  }
}

void onAdvance(QObject* owner, std::function<void()> drop) { droppers().push_back({owner, std::move(drop)}); }
}  // namespace SessionEpoch
