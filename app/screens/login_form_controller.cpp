#include "screens/login_form_controller.h"

#include <QPointer>

LoginFormController::LoginFormController(QObject* parent)
    : LoginFormController(
          // A coroutine of its own, so the texts live in its frame for as long as the login runs.
          [](QString user, QString password) -> QCoro::Task<LoginResult> {
            co_return co_await ProfileService::instance().login(user, password);
          },
          parent) {
  // Why the user is back here without having signed out, shown where the next sign-in starts.
  _message = ProfileService::instance().takeSignedOutNotice();
}

LoginFormController::LoginFormController(LoginFunction login, QObject* parent)
    : QObject(parent), _login(std::move(login)) {}

QString LoginFormController::validateUser(const QString& user) {
  return user.trimmed().isEmpty() ? QStringLiteral("Ingresa tu correo o usuario") : QString();
}

QString LoginFormController::validatePassword(const QString& password) {
  // Not trimmed: a password of blanks goes to the service, which answers with its own message.
  return password.isEmpty() ? QStringLiteral("Ingresa tu contraseña") : QString();
}

void LoginFormController::toggleObscurePassword() {
  _obscurePassword = !_obscurePassword;
  emit changed();
}

QCoro::Task<void> LoginFormController::submit(QString user, QString password) {
  if (_isLoading) co_return;
  _userError = validateUser(user);
  _passwordError = validatePassword(password);
  if (!_userError.isEmpty() || !_passwordError.isEmpty()) {
    emit changed();
    co_return;
  }
  _isLoading = true;
  _message.reset();
  emit changed();

  QPointer<LoginFormController> self(this);
  const LoginResult result = co_await _login(user, password);
  if (!self) co_return;
  _isLoading = false;
  if (!result.success) {
    _message = result.message.isEmpty() ? QStringLiteral("Credenciales no válidas.") : result.message;
  }
  emit changed();
}
