#pragma once
// A choice among items the server names, which may run to thousands (the company's groups, the
// business events): a button that shows the chosen item on one line, and opens a sheet with a
// filter field over the items, building only the rows in view.
#include <QList>
#include <QString>
#include <QVariant>

#include "widgets/team_settings/team_sheet_parts.h"

class QLabel;

class FilteredPicker : public TeamSheetParts::LayoutButton {
  Q_OBJECT

 public:
  struct Choice {
    QVariant key;
    QString text;
    bool operator==(const Choice&) const = default;
  };

  // `title` heads the sheet of choices; the first choice stands when none has `selected`.
  FilteredPicker(QList<Choice> choices, const QVariant& selected, QString title, QWidget* parent = nullptr);

  QVariant selected() const;
  // The indexes of `choices` whose text holds `filter` (any case), in their order.
  static QList<int> matching(const QList<Choice>& choices, const QString& filter);

 signals:
  // The user picked a choice other than the one shown, which the button shows from then on.
  void chosen(const QVariant& key);

 private:
  void openChoices();
  void choose(int at);

  QList<Choice> _choices;
  int _selected = 0;
  QString _title;
  QLabel* _shown = nullptr;
};
