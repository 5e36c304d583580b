/*
 * Turns end signals into a Qt signal through a socket pair: the handler writes a byte to one end,
 * and a notifier on the other emits received() from the event loop. The pair is global because a
 * signal handler gets no object.
 */
#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <utility>

#ifndef Q_OS_WIN
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {
#ifndef Q_OS_WIN
constexpr int kEndSignals[] = {SIGTERM, SIGINT, SIGHUP};
// The handler may only write: the byte wakes the event loop, which does the rest.
int ends[2] = {-1, -1};

void onEndSignal(int) {
  // write may change errno under the code that was interrupted.
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(ends[0], &byte, 1);
  errno = saved;
}

bool openEnds() {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return false;
  for (const int end : ends) {
    ::fcntl(end, F_SETFD, FD_CLOEXEC);
    ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
  }
  return true;
}
#endif
}  // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
#ifndef Q_OS_WIN
  if (!openEnds()) {
    qWarning("[TerminationSignals] an end asked by the system will not be clean: %s", std::strerror(errno));
    return;
  }
  _notifier = new QSocketNotifier(ends[1], QSocketNotifier::Read, this);
  connect(_notifier, &QSocketNotifier::activated, this, [this] {
    char bytes[16];
    // Ends only because the socket is non-blocking; signals that arrived together give one
    // received().
    while (::read(ends[1], bytes, sizeof bytes) > 0) {
    }
    emit received();
  });
  struct sigaction action {};
  action.sa_handler = onEndSignal;
  sigemptyset(&action.sa_mask);
  // SA_RESETHAND restores the default action once a signal is caught, so the same signal again
  // ends the process.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  for (const int number : kEndSignals) ::sigaction(number, &action, nullptr);
#endif
}

TerminationSignals::~TerminationSignals() {
#ifndef Q_OS_WIN
  if (!_notifier) return;
  // Handlers go first, so a late signal cannot write to a closed descriptor.
  for (const int number : kEndSignals) ::signal(number, SIG_DFL);
  delete _notifier;
  for (int& end : ends) ::close(std::exchange(end, -1));
#endif
}
