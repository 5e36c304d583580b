#pragma once
// The sign-in form's state and action, kept apart from the widgets: the two validators, the
// password's visibility, the running request and the failure message.
#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "services/session/profile_service.h"

class LoginFormController : public QObject {
  Q_OBJECT

 public:
  using LoginFunction = std::function<QCoro::Task<LoginResult>(QString user, QString password)>;

  // Signs in through ProfileService; starts with the service's notice of why the session ended.
  explicit LoginFormController(QObject* parent = nullptr);
  LoginFormController(LoginFunction login, QObject* parent);

  // The validators: the text to show under the field, empty when the field is fine.
  static QString validateUser(const QString& user);
  static QString validatePassword(const QString& password);

  bool obscurePassword() const { return _obscurePassword; }
  bool isLoading() const { return _isLoading; }
  const std::optional<QString>& message() const { return _message; }
  const QString& userError() const { return _userError; }
  const QString& passwordError() const { return _passwordError; }

  void toggleObscurePassword();

  // The sign-in action: validates, then awaits the login with the texts exactly as typed. Ignored
  // while a request runs. A result that arrives after this object is gone changes nothing.
  QCoro::Task<void> submit(QString user, QString password);

 signals:
  void changed();

 private:
  LoginFunction _login;
  bool _obscurePassword = true;
  bool _isLoading = false;
  std::optional<QString> _message;
  QString _userError;
  QString _passwordError;
};
