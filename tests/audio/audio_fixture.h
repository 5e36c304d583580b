#pragma once
#include "core/debug_log.h"
#include "core/preferences_store.h"
#include "platform/scripted_sound_player.h"
#include "platform/scripted_speech_engine.h"
#include "services/speech/audio_service.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

// A fresh audio service over scripted players and engine, with its notices and log lines recorded.
class AudioFixture : public ::testing::Test {
 private:
  // First, so the reference below is bound to a made engine.
  std::unique_ptr<ScriptedSpeechEngine> _engine = std::make_unique<ScriptedSpeechEngine>();

 protected:
  void SetUp() override {
    PreferencesStore::setInstance(preferences);
    DebugLog::setSink([this](const QString& line) { logLines.append(line); });
  }

  void TearDown() override {
    DebugLog::setSink(nullptr);
    PreferencesStore::setInstance(nullptr);
  }

  // Made on first use, so a test can set up voices and preferences first.
  AudioService& audio() {
    if (!_service) {
      auto cue = std::make_unique<ScriptedSoundPlayer>();
      auto effects = std::make_unique<ScriptedSoundPlayer>();
      auto speechPlayer = std::make_unique<ScriptedSoundPlayer>();
      cuePlayer = cue.get();
      effectsPlayer = effects.get();
      this->speechPlayer = speechPlayer.get();
      _service = std::make_unique<AudioService>(
          AudioService::Devices{std::move(cue), std::move(effects), std::move(speechPlayer), std::move(_engine)});
      _service->setDiscoveryRetryDelay(std::chrono::milliseconds(0));
      _service->onSpeechStart = [this] { notices.append(QStringLiteral("start")); };
      _service->onSpeechEnd = [this] { notices.append(QStringLiteral("end")); };
    }
    return *_service;
  }

  void initialized() { QCoro::waitFor(audio().init()); }
  // Lets the engine's queued events arrive.
  static void deliverEvents() { QCoreApplication::processEvents(); }

  std::shared_ptr<MemoryPreferencesStore> preferences = std::make_shared<MemoryPreferencesStore>();
  ScriptedSpeechEngine& engine = *_engine;
  ScriptedSoundPlayer* cuePlayer = nullptr;
  ScriptedSoundPlayer* effectsPlayer = nullptr;
  ScriptedSoundPlayer* speechPlayer = nullptr;
  QStringList notices;
  QStringList logLines;

 private:
  std::unique_ptr<AudioService> _service;
};
