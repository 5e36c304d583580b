#pragma once
// What the main screen uses of the sound and speech output, the voice input, the host window and
// the cloud files, behind one seam. The live form forwards to AudioService, VoiceRecognitionService
// DesktopWindowService and DesktopDropService. Tests put a recording fake in place.
#include "models/export_result.h"
#include "services/export/desktop_drop_service.h"
#include "services/speech/voice_recognition_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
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
  virtual QCoro::Task<void> playListening();
  virtual QCoro::Task<void> playStopListening();
  // Calls the start handler before speaking and the end handler when speech ends or fails.
  virtual QCoro::Task<void> speak(QString text);
  // `notifyEnd` runs the end handler, also when nothing was being spoken.
  virtual QCoro::Task<void> stopSpeech(bool notifyEnd);
  virtual bool isMuted() const;
  // Muting also stops running speech.
  virtual void toggleMute();
  // `onUnavailable`: once a run, when a reply cannot be read aloud because speech is unavailable.
  virtual void setSpeechHandlers(std::function<void()> onStart, std::function<void()> onEnd,
                                 std::function<void()> onUnavailable);

  // Voice input, over VoiceRecognitionService (tests put one over a scripted recogniser in place).
  virtual QCoro::Task<void> initVoice();
  // Completes when listening has started; `listeningEnded` follows whenever it stops.
  virtual QCoro::Task<void> startListening(VoiceRecognitionService::ResultCallback onResult,
                                           VoiceRecognitionService::LevelCallback onLevel);
  virtual QCoro::Task<void> stopListening();

  // The host window.
  virtual bool isFloating() const;
  virtual QCoro::Task<void> exitFloatingMode();
  virtual void enterFloatingCard();

  // Files pushed from the user's phone: (the save's result, the report title).
  using FileReceived = std::function<void(ExportResult, QString)>;
  virtual void startCloudFilePolling(FileReceived onFileReceived);
  virtual void stopCloudFilePolling();
  virtual int cloudFileCount() const;
  virtual int unreadFileCount() const;

 signals:
  // The window mode or the cloud files changed.
  void windowChanged();
  void filesChanged();
  // The voice service stopped listening, also by itself (the recogniser's "done", an error).
  void listeningEnded();

 protected:
  // The live form relays the window and file services' notifications; a fake has none to relay.
  explicit MainScreenServices(bool relayWindow);

 private:
  // Follows the file service in place now (tests swap it), relaying its changes once.
  void relayFiles();

  QPointer<VoiceRecognitionService> _relayedVoice;
  QPointer<DesktopDropService> _relayedFiles;

 public:
  MainScreenServices() : MainScreenServices(true) {}
};
