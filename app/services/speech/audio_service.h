#pragma once
// The one place where the application makes sound: eight short effects on two low-latency players,
// and replies read aloud in Spanish through the speech engine, with start and end notices for the
// main screen. No operation reports a failure to its caller; each logs one line instead.
#include "models/mascot_records.h"
#include "platform/sound_player.h"
#include "platform/speech_engine.h"

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// A Spanish voice found on the machine.
struct SpeechVoiceRecord {
  QString name;
  QString locale;
  bool isMale = false;
  bool networkRequired = false;

  bool operator==(const SpeechVoiceRecord&) const = default;
};

class AudioService {
 public:
  // The platform objects the service drives.
  struct Devices {
    std::unique_ptr<SoundPlayer> cuePlayer;
    std::unique_ptr<SoundPlayer> effectsPlayer;
    // Never given a sound: it is stopped with speech, and its completion ends speech.
    std::unique_ptr<SoundPlayer> speechPlayer;
    std::unique_ptr<SpeechEngine> tts;
  };

  explicit AudioService(Devices devices);
  ~AudioService();
  AudioService(const AudioService&) = delete;
  AudioService& operator=(const AudioService&) = delete;

  static AudioService& instance();
  // Tests put a service over scripted devices in place; nullptr restores the real one.
  static void setInstance(std::shared_ptr<AudioService> service);

  // Runs the initialisation once; later calls wait for the same one.
  QCoro::Task<void> init();

  QCoro::Task<void> playPop();
  QCoro::Task<void> playQuestionAsk();
  QCoro::Task<void> playDownload();
  QCoro::Task<void> playAlert();
  // The question sound for a message from the assistant, else the pop.
  QCoro::Task<void> playChatIncoming(bool fromAssistant);
  QCoro::Task<void> playSuccess();
  QCoro::Task<void> playThinking();
  QCoro::Task<void> playListening();
  QCoro::Task<void> playStopListening();

  // Stops earlier speech without an end notice, then reads the text aloud.
  QCoro::Task<void> speak(QString text);
  // With notifyEnd false the engine's cancel of the stopped utterance is swallowed.
  QCoro::Task<void> stop(bool notifyEnd = true);
  // Muting also stops speech, with the end notice.
  void toggleMute();

  // The reply rewritten as the Spanish engine reads it naturally; pure.
  static QString formatTextForSpeech(const QString& text);

  static bool _isMaleSpanishVoiceName(const QString& name);
  static bool _isFemaleSpanishVoiceName(const QString& name);

  bool isMuted() const { return _isMuted; }
  bool isInitialized() const { return _isInitialized; }
  const std::optional<SpeechVoice>& selectedVoice() const { return _selectedVoice; }
  double pitch() const { return _pitch; }
  double rate() const { return _rate; }
  const IxaVoiceProfile& voiceProfile() const { return _voiceProfile; }
  const QList<SpeechVoiceRecord>& voices() const { return _voices; }

  // Tests shorten the wait between voice discovery tries.
  void setDiscoveryRetryDelay(std::chrono::milliseconds delay) { _discoveryRetryDelay = delay; }

  // Runs work once after a delay; tests put virtual time in place.
  using Scheduler = std::function<void(std::chrono::milliseconds delay, std::function<void()> work)>;
  void setScheduler(Scheduler scheduler) { _scheduler = std::move(scheduler); }
  // How long an utterance of `spoken` may run before its missing end notice is taken as given:
  // well beyond the time the slowest voice profile needs to read it.
  static std::chrono::milliseconds speechEndBound(const QString& spoken);

  // Set by the main screen; called on the UI thread.
  std::function<void()> onSpeechStart;
  std::function<void()> onSpeechEnd;
  // Once a run, at the first reply that cannot be read aloud because the engine never reached
  // its speech server.
  std::function<void()> onSpeechUnavailable;

 private:
  QCoro::Task<void> _doInit();
  // False when the engine cannot speak; tries it again when its pause has passed.
  QCoro::Task<bool> _engineUsable();
  QCoro::Task<void> _setUpVoice();
  void _tellUnavailable();
  QCoro::Task<void> _discoverBestSpanishVoices();
  QCoro::Task<void> _applyVoiceProfileSettings(IxaVoiceProfile profile);
  QCoro::Task<void> _play(SoundPlayer& player, QString asset, QString operation);
  void _notifySpeechStart();
  void _notifySpeechEnd();
  void _boundUtterance(const QString& spoken);

  Devices _devices;
  bool _isMuted = false;
  bool _suppressEndNotice = false;
  std::optional<QFuture<void>> _initFuture;
  bool _isInitialized = false;
  // Voices are chosen once the engine has reached its server, which may be well after start.
  bool _voiceSetUp = false;
  qint64 _nextEngineTryMs = 0;
  std::chrono::milliseconds _engineTryPause{30000};
  bool _toldUnavailable = false;
  std::optional<SpeechVoice> _selectedVoice;
  double _pitch = 0.64;
  double _rate = 0.5;
  IxaVoiceProfile _voiceProfile = IxaVoiceProfile::ejecutivo();
  QList<SpeechVoiceRecord> _voices;
  std::chrono::milliseconds _discoveryRetryDelay{120};
  QTimer _discoveryPause;
  // The utterance handed to the engine last, and whether its end is still awaited. An engine
  // without an audio server may never report the end; the bound then ends it.
  quint64 _utterance = 0;
  bool _awaitingEnd = false;
  QObject _timerContext;
  Scheduler _scheduler;
};
