// A stand-in application module for the host's process test. Its entry writes what it received to
// the file named by IXA_TEST_ENTRY_LOG, asks the host something over the window channel and, once
// answered, hands over a root view. IXA_TEST_ENTRY_RESULT makes the entry fail with that value;
// IXA_TEST_ENTRY_DUMPABLE makes it record only whether the process may be dumped, and end.
#include "platform/channel_value.h"
#include "platform/engine.h"
#include "platform/window_channel.h"

#include <QFile>
#include <QLabel>

#include <sys/prctl.h>

namespace {

void record(const QByteArray& line) {
  QFile log(qEnvironmentVariable("IXA_TEST_ENTRY_LOG"));
  if (log.open(QIODevice::Append))
    log.write(line + '\n');
}

QByteArray kindName(ChannelReply::Kind kind) {
  switch (kind) {
    case ChannelReply::Kind::Success:
      return "success";
    case ChannelReply::Kind::Error:
      return "error";
    case ChannelReply::Kind::NotImplemented:
      break;
  }
  return "not_implemented";
}

}  // namespace

extern "C" int ixa_app_main(int argc, const char* const* argv, IxaEngine* engine) {
  if (qEnvironmentVariableIsSet("IXA_TEST_ENTRY_DUMPABLE")) {
    record("dumpable " + QByteArray::number(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0)));
    engine->setRootView(new QLabel(QStringLiteral("stand-in")));
    return 0;
  }
  record("argc " + QByteArray::number(argc));
  for (int i = 0; i < argc; ++i)
    record("arg " + QByteArray(argv[i]).toBase64());
  record(argv[argc] ? "argv not terminated" : "argv terminated");
  for (const QString& name : engine->plugins().pluginNames())
    record("plugin " + name.toUtf8());
  if (qEnvironmentVariableIsSet("IXA_TEST_ENTRY_RESULT"))
    return qEnvironmentVariableIntValue("IXA_TEST_ENTRY_RESULT");

  // Kept for the whole run, as the application's services keep theirs.
  static WindowChannel* channel = new WindowChannel(engine->messenger());
  channel->invokeMethod(QStringLiteral("focusWindow"), {}, [engine](const ChannelReply& reply) {
    record("reply " + kindName(reply.kind));
    engine->setRootView(new QLabel(QStringLiteral("stand-in")));
  });
  return 0;
}
