#pragma once
// The account dialog: the name the assistant greets with, the company and establishment it acts
// for, the credit balance and the way out of the session. It works on a copy of the profile and
// changes nothing until the user saves.
#include <QCoro/QCoroTask>
#include <QDialog>

#include "widgets/shell/company_selector_state.h"

class QLineEdit;
class QScrollArea;
class QVBoxLayout;

class CompanySelectorDialog : public QDialog {
  Q_OBJECT

 public:
  // Opens the dialog modally over the caller's window; completes when it closes.
  static QCoro::Task<void> show(QWidget* context);
  using QDialog::show;

  explicit CompanySelectorDialog(QWidget* parent = nullptr);

  const CompanySelectorState& state() const { return _state; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* _buildHeader();
  QWidget* _buildCredits();
  // Rebuilds the company boxes from the working copy after every pick.
  void _rebuildCompanies();
  // The list's height for the dialog's width.
  void _fitCompanyList();
  QWidget* _companyBox(const CompanyInfo& company);
  QCoro::Task<void> _save();
  void _signOut();

  CompanySelectorState _state;
  bool _dark;
  QLineEdit* _nameField = nullptr;
  QWidget* _companyList = nullptr;
  QScrollArea* _companyScroll = nullptr;
  QVBoxLayout* _companyLayout = nullptr;
};
