// The stored team set-up and its outbox over any text: the readable entries are taken, and what is written back
// reads back the same.
#include "fuzz_input.h"
#include "services/team/local_team_store.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QMap<qint64, Json> configs;
  QMap<qint64, QList<Json>> groups, routines, tasks, memories;
  TeamOutbox outbox;
  QMap<qint64, QMap<qint64, qint64>> newestMessages;
  LocalTeamStore store{configs, groups, routines, tasks, memories, outbox, newestMessages};
  store.merge(fuzzText(data, size));
  const QString encoded = store.encode();

  QMap<qint64, Json> configsAgain;
  QMap<qint64, QList<Json>> groupsAgain, routinesAgain, tasksAgain, memoriesAgain;
  TeamOutbox outboxAgain;
  QMap<qint64, QMap<qint64, qint64>> newestMessagesAgain;
  LocalTeamStore again{configsAgain, groupsAgain, routinesAgain, tasksAgain, memoriesAgain, outboxAgain, newestMessagesAgain};
  again.merge(encoded);
  if (again.encode() != encoded) std::abort();
  return 0;
}
