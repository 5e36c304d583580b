#pragma once

// The operating-system calls the host makes around its window, one implementation per system.
class HostPlatform {
 public:
  virtual ~HostPlatform() = default;

  // The running system's implementation.
  static HostPlatform& current();

  // Connects the standard streams to the parent's console, or a debugger's; Linux keeps them as they are.
  virtual void attachConsole() = 0;
  // Keeps the process's memory, which holds the session token and the typed password, out of crash
  // files (and out of other processes of the same user); false when the system refused.
  virtual bool keepMemoryPrivate() = 0;
  // Per-thread set-up and tear-down of the system's component services around the UI thread's life.
  virtual void beginUiThread() = 0;
  virtual void endUiThread() = 0;
};
