#pragma once
// The chat input's text, owned by the main screen so it survives every rebuild of the views and
// the switch between layouts; voice input writes into it as well.
#include <QObject>
#include <QString>

class TextInputController : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  const QString& text() const { return _text; }
  void setText(const QString& text) {
    if (text == _text) return;
    _text = text;
    emit textChanged(_text);
  }
  void clear() { setText(QString()); }

 signals:
  void textChanged(const QString& text);

 private:
  QString _text;
};
