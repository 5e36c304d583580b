/*
 * Plays the application's sounds through one preloaded QSoundEffect per asset. play looks the
 * effect up by path, stops the current one and makes the new one _current. The playingChanged
 * handler compares against _current and _stopping to tell a sound that ran out from one that was
 * cut, and calls the listener only for the first.
 */
#include "platform/sound_player.h"

#include <QHash>
#include <QSoundEffect>
#include <QUrl>
#include <QtGlobal>

const QStringList& soundEffectAssets() {
  static const QStringList assets{
      QStringLiteral("sounds/pop.wav"),       QStringLiteral("sounds/question_ask.wav"),
      QStringLiteral("sounds/download.wav"),  QStringLiteral("sounds/alert.wav"),
      QStringLiteral("sounds/success.wav"),   QStringLiteral("sounds/processing.wav"),
      QStringLiteral("sounds/listening.wav"), QStringLiteral("sounds/stop_listening.wav"),
  };
  return assets;
}

namespace {

class SystemSoundPlayer : public SoundPlayer {
 public:
  SystemSoundPlayer() {
    for (const QString& asset : soundEffectAssets()) {
      // _owner deletes the effects as its children; the hash holds plain pointers to them.
      auto* effect = new QSoundEffect(&_owner);
      effect->setSource(QUrl(QStringLiteral("qrc:/") + asset));
      QObject::connect(effect, &QSoundEffect::playingChanged, &_owner, [this, effect] {
        // A sound we cut is no completed sound.
        if (!effect->isPlaying() && effect == _current && !_stopping && _listener) _listener();
      });
      _effects.insert(asset, effect);
    }
  }

  // QSoundEffect always mixes with the shortest latency the device offers.
  PlatformError setLowLatency(bool) override { return {}; }

  PlatformError setVolume(double volume) override {
    // Every effect gets the volume, so it also holds for sounds played later; 1.4 is set as 1.0.
    for (QSoundEffect* effect : std::as_const(_effects)) effect->setVolume(float(qBound(0.0, volume, 1.0)));
    return {};
  }

  PlatformError stop() override {
    if (_current) {
      // The flag is up only during this call, so the playingChanged it raises is not reported as
      // an end.
      _stopping = true;
      _current->stop();
      _stopping = false;
    }
    return {};
  }

  PlatformError play(const QString& assetPath) override {
    QSoundEffect* effect = _effects.value(assetPath);
    // Both refusals come before stop(), so a bad request leaves the current sound playing.
    if (!effect) return QStringLiteral("unknown sound %1").arg(assetPath);
    if (effect->status() == QSoundEffect::Error) return QStringLiteral("sound %1 could not be loaded").arg(assetPath);
    stop();
    _current = effect;
    effect->play();
    return {};
  }

  void setPlaybackCompleteListener(std::function<void()> listener) override { _listener = std::move(listener); }

 private:
  QObject _owner;
  QHash<QString, QSoundEffect*> _effects;
  QSoundEffect* _current = nullptr;
  bool _stopping = false;
  std::function<void()> _listener;
};

}  // namespace

std::unique_ptr<SoundPlayer> makeSystemSoundPlayer() { return std::make_unique<SystemSoundPlayer>(); }
