#pragma once
// What the main screen uses of the sound and speech output, the voice input, the host window and
// the cloud files, behind one seam. The live form forwards to the services that exist today; the
// parts whose services are still to come do nothing visible (speech ends at once, no polling, the
// window stays normal). Tests put a recording fake in place.
#include "models/export_result.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class MainScreenServices : public QObject {
  Q_OBJECT

 public:
  static MainScreenServices& instance();
  // nullptr restores the live form.
  static void setInstance(std::shared_ptr<MainScreenServices> services);

  // Sound effects and speech output.
  virtual QCoro::Task<void> initAudio();
  virtual QCoro::Task<void> playPop();
  virtual QCoro::Task<void> playThinking();
  virtual QCoro::Task<void> playSuccess();
  virtual QCoro::Task<void> playAlert();
  // Calls the start handler before speaking and the end handler when speech ends or fails.
  virtual QCoro::Task<void> speak(QString text);
  // `notifyEnd` runs the end handler, also when nothing was being spoken.
  virtual QCoro::Task<void> stopSpeech(bool notifyEnd);
  virtual bool isMuted() const { return _muted; }
  // Muting also stops running speech.
  virtual void toggleMute();
  void setSpeechHandlers(std::function<void()> onStart, std::function<void()> onEnd);

  // Voice input.
  virtual QCoro::Task<void> initVoice();
  virtual void stopListening();

  // The host window.
  virtual bool isFloating() const { return false; }
  virtual QCoro::Task<void> exitFloatingMode();
  virtual void enterFloatingCard();

  // Files pushed from the user's phone: (the save's result, the report title).
  using FileReceived = std::function<void(ExportResult, QString)>;
  virtual void startCloudFilePolling(FileReceived onFileReceived);
  virtual void stopCloudFilePolling();
  virtual int cloudFileCount() const { return 0; }
  virtual int unreadFileCount() const { return 0; }

 signals:
  // The window mode or the cloud files changed.
  void windowChanged();
  void filesChanged();

 protected:
  void speechStarted() const {
    if (_onSpeechStart) _onSpeechStart();
  }
  void speechEnded() const {
    if (_onSpeechEnd) _onSpeechEnd();
  }

 private:
  std::function<void()> _onSpeechStart;
  std::function<void()> _onSpeechEnd;
  bool _muted = false;
};
