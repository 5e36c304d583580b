#pragma once
// The conversation column: header with the assistant's speaking state, the message list, the
// quick-question chips and the input row. It keeps no conversation state: the main screen owns
// the messages, the input's text and the actions, and refreshes the panel on every change.
#include "models/chat_message.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class ChatMessageList;
class QLabel;
class QLineEdit;
class QStackedWidget;
class SidewaysScrollArea;
class TextInputController;

class ChatPanel : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> onMic;
    std::function<void(QString)> onSend;
    std::function<void(QString)> onQuickQuestion;
    // The question catalogue; its pick goes to onQuickQuestion.
    std::function<void()> openCatalogue;
    // "Reintentar" under a message, by its id.
    std::function<void(QString)> onRetry;
  };

  enum class MicLook { idle, listening, speaking };

  ChatPanel(TextInputController* controller, Actions actions, QWidget* parent = nullptr);

  // Keeps the views of messages already shown when the list grew at its end.
  void refresh(const QList<ChatMessage>& messages, bool isListening, bool isSpeaking);

  static MicLook micLook(bool isListening, bool isSpeaking) {
    return isSpeaking ? MicLook::speaking : isListening ? MicLook::listening : MicLook::idle;
  }
  static const QStringList& quickQuestions();

  QLineEdit* input() const { return _input; }
  SidewaysScrollArea* chipRow() const { return _chipRow; }
  int messageItemCount() const;

 private:
  void _submit(const QString& text);
  void _applyLook(bool isDark, bool isListening, bool isSpeaking);
  void _applyTheme(bool isDark);

  TextInputController* _controller;
  Actions _actions;
  QLabel* _statusPill;
  QStackedWidget* _body;
  ChatMessageList* _list;
  SidewaysScrollArea* _chipRow;
  QLineEdit* _input;
  QWidget* _micButton;
  std::optional<bool> _styledDark;
};
