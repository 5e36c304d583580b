#pragma once
// A disk that takes no more bytes, for as long as this lives: every write to a file fails from
// its first byte, as on a full disk, without a mount or any privilege. The system limits the size
// of the files this process writes to none (the write fails with "file too large"), and the
// signal that limit sends is ignored meanwhile. Test output written to a file is lost as well:
// check results once it has ended.
#include <csignal>
#include <sys/resource.h>

class FullDisk {
 public:
  FullDisk() {
    getrlimit(RLIMIT_FSIZE, &_before);
    _signalBefore = std::signal(SIGXFSZ, SIG_IGN);
    rlimit none = _before;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_FSIZE, &none);
  }
  ~FullDisk() {
    setrlimit(RLIMIT_FSIZE, &_before);
    std::signal(SIGXFSZ, _signalBefore);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // What a save is told when it meets it.
  static constexpr const char* reason() { return "el archivo supera el tamaño que admite el disco"; }

 private:
  rlimit _before{};
  void (*_signalBefore)(int) = SIG_DFL;
};
