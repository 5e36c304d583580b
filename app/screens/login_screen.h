#pragma once
// The sign-in screen shown while no session is signed in: the mascot's greeting, the Korvalis user
// and password, and the version and update chips. It never navigates: a successful sign-in makes
// the profile service notify, and the gate swaps in the main screen.
#include <QWidget>

class IxaChip;
class IxaSignInButton;
class LoginFormController;
class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QScrollArea;

class IxaLoginScreen : public QWidget {
  Q_OBJECT

 public:
  explicit IxaLoginScreen(QWidget* parent = nullptr);

  LoginFormController& controller() { return *_controller; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* _buildCard();
  void _submit();
  // Shows the controller's state: validator texts, the error box, the busy button, the eye.
  void _refresh();
  // Colours follow the dark-mode flag, re-read on every change notification.
  void _applyTheme();

  LoginFormController* _controller;
  bool _dark = false;
  bool _focusedOnce = false;
  IxaChip* _versionChip = nullptr;
  IxaChip* _updateChip = nullptr;
  QLabel* _title = nullptr;
  QLabel* _subtitle = nullptr;
  QLabel* _tagline = nullptr;
  QFrame* _card = nullptr;
  QLabel* _cardHeading = nullptr;
  QLabel* _cardLine = nullptr;
  QLabel* _userLabel = nullptr;
  QLabel* _passwordLabel = nullptr;
  QLineEdit* _userField = nullptr;
  QLineEdit* _passwordField = nullptr;
  QAction* _eye = nullptr;
  QLabel* _userError = nullptr;
  QLabel* _passwordError = nullptr;
  QScrollArea* _scroll = nullptr;
  QFrame* _errorBox = nullptr;
  QLabel* _errorIcon = nullptr;
  QLabel* _errorText = nullptr;
  IxaSignInButton* _button = nullptr;
};
