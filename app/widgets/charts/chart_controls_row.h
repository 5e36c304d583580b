#pragma once
// The chart block's controls: grouping pills and the Hoy / Sem / Mes switch in a row that scrolls
// sideways, then the four chart-style buttons.
#include "widgets/charts/comparative_dimensions.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QAbstractButton;
class SidewaysScrollArea;

class ChartControlsRow : public QWidget {
  Q_OBJECT

 public:
  ChartControlsRow(const ChartDimensionMap& dimensions, const QString& activeKey, const QString& period,
                   const QString& style, bool isDark, QWidget* parent = nullptr);

  // True when the row holds exactly these dimensions' pills, so it can stay for a new choice.
  bool offers(const ChartDimensionMap& dimensions) const;
  // Moves the highlights (each fades over 180 ms).
  void select(const QString& activeKey, const QString& period, const QString& style);

  // The buttons by what they choose: a dimension key, a period or a style.
  QAbstractButton* button(const QString& choice) const;
  bool isHighlighted(const QString& choice) const;
  // The grouping pills and the period switch, scrolling sideways.
  SidewaysScrollArea* choices() const { return _choices; }

 signals:
  void dimensionChosen(const QString& key);
  void periodChosen(const QString& period);
  void styleChosen(const QString& style);

 private:
  QStringList _dimensionKeys;
  SidewaysScrollArea* _choices;
};
