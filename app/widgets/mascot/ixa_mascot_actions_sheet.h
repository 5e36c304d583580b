#pragma once
// The mascot's action sheets, sliding up from the bottom of the window: a header, the status
// sentence of the current action, the stage chips and a grid of the offered actions. The own
// sheet acts on its view (shown state, leaf shield, front or back) and stays open; the picker only
// reports a pick and closes.
#include "models/mascot_records.h"
#include "widgets/mascot/mascot_sheet_content.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class IxaMascotWidget;
class QFrame;
class QGridLayout;
class QLabel;
class QScrollArea;
class QSlider;
class QVariantAnimation;
class SheetChip;
class SheetFocusTrap;
class SheetTile;

class IxaMascotActionsSheet : public QDialog {
  Q_OBJECT

 public:
  // Both open inside the window of the view or of `context`, over all of it, and return at once;
  // the sheet deletes itself when it closes.
  static IxaMascotActionsSheet* openOwn(IxaMascotWidget* view);
  static IxaMascotActionsSheet* openPicker(QWidget* context, MascotState current,
                                           std::function<void(MascotState)> onSelected);

  MascotSheetKind kind() const { return _kind; }
  // Rebuilds what the sheet shows from the current values, without closing it.
  void refresh();
  void setVisible(bool visible) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  IxaMascotActionsSheet(MascotSheetKind kind, IxaMascotWidget* view, MascotState current,
                        std::function<void(MascotState)> onSelected);

  MascotState currentState() const;
  void buildPanel();
  QWidget* buildStageChips();
  QWidget* buildLeafRow();
  void rebuildTiles(const QList<MascotActionTile>& tiles);
  void onTile(MascotState state);
  void placePanel(double slide);
  void present(QWidget* context);
  // Covers the window it was opened in, following its size.
  void fitToHost();
  // The most height the panel may take.
  int panelRoom() const;
  void revealHighlightedTile();

  MascotSheetKind _kind;
  QPointer<IxaMascotWidget> _view;
  MascotState _current;
  std::function<void(MascotState)> _onSelected;

  QFrame* _panel = nullptr;
  QLabel* _status = nullptr;
  QList<SheetChip*> _stageChips;
  QSlider* _leafSlider = nullptr;
  QLabel* _leafPercent = nullptr;
  SheetChip* _facingChip = nullptr;
  QScrollArea* _gridArea = nullptr;
  QGridLayout* _grid = nullptr;
  QList<SheetTile*> _tiles;
  QVariantAnimation* _slide = nullptr;
  SheetFocusTrap* _keyboard = nullptr;
  double _slideAt = 0;
  // A downward swipe on the panel closes the sheet.
  std::optional<QPointF> _swipeFrom{};
};
