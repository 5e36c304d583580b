#pragma once
// "Consultas Rápidas (Preguntar)": the user's most used spoken questions and the predefined
// catalogue ordered by the user's usage and role, filtered by category chips. A chosen question
// is handed to the caller after the sheet has closed.
#include "core/json.h"
#include "models/mascot_records.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

class QVBoxLayout;
class QHBoxLayout;

class PredefinedCatalogModal : public QDialog {
  Q_OBJECT

 public:
  using QuestionSelected = std::function<void(const QString& question)>;

  // Pop sound, then the sheet; returns as soon as it is opening.
  static void show(QWidget* context, QuestionSelected onQuestionSelected);
  using QDialog::show;

  PredefinedCatalogModal(QList<PredefinedQuestionItem> sortedCatalogue, QStringList chips, QWidget* parent = nullptr);

  QString selectedChip() const { return _selectedChip; }
  void selectChip(const QString& chip);
  // The question of the tapped tile; none when the sheet closed without a choice.
  std::optional<QString> choice() const { return _choice; }
  // Its own width and 84 % of the screen's height: over a window the sheet takes that much of it.
  QSize sizeHint() const override;

 private:
  void rebuild();
  QWidget* sectionHeading(bool audio, const QString& text) const;
  QWidget* frequentTile(const Json& entry);
  QWidget* catalogueTile(const PredefinedQuestionItem& item, bool marked);
  void choose(const QString& question);

  QList<PredefinedQuestionItem> _sorted;
  QStringList _chips;
  QString _selectedChip;
  std::optional<QString> _choice;
  QHBoxLayout* _chipRow = nullptr;
  QVBoxLayout* _list = nullptr;
};
