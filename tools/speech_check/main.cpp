// Developer check of the speech path on this machine: speaks a text (by default a welcome like the
// main screen's) through the audio service over the system's speech engine and sound player, and
// prints what the engine was given. Ends when the utterance ends, or after 30 s.
//   ixa_speech_check [text]
#include "platform/speech_plugins.h"
#include "services/speech/audio_service.h"
#include "services/speech/speech_devices.h"
#include "theme/ixa_theme.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>

namespace {

QCoro::Task<void> speakAndReport(QString text) {
  QTextStream out(stdout);
  AudioService& audio = AudioService::instance();
  co_await audio.init();
  const auto& voice = audio.selectedVoice();
  out << "voices found: " << audio.voices().size() << "\n"
      << "voice: " << (voice ? voice->name + QStringLiteral(" (") + voice->locale + QStringLiteral(")") : QStringLiteral("none"))
      << "\npitch: " << audio.pitch() << "  rate: " << audio.rate() << "\n"
      << "spoken text: " << AudioService::formatTextForSpeech(text) << Qt::endl;
  co_await audio.playSuccess();
  co_await audio.speak(text);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  IxaTheme::loadAssets();
  SpeechDevices::install({makeSystemSoundPlayer, makeSystemSpeechEngine, makeSystemSpeechRecognizer});
  const QString text = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                : QStringLiteral("Hola Ana, soy Ixa, tu asistente en PRINCIPAL. ¿En qué te ayudo hoy?");
  AudioService& audio = AudioService::instance();
  audio.onSpeechStart = [] { QTextStream(stdout) << "speech started" << Qt::endl; };
  audio.onSpeechEnd = [] {
    QTextStream(stdout) << "speech ended" << Qt::endl;
    QTimer::singleShot(300, qApp, &QCoreApplication::quit);
  };
  QTimer::singleShot(30000, qApp, &QCoreApplication::quit);
  speakAndReport(text);
  return application.exec();
}
