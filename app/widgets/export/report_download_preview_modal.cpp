/*
 * Builds the dialog shown after a card is exported: a header with the title, the kind of file and
 * where it was saved, a scrolled preview, and buttons to open the file or share the card by
 * WhatsApp. The constructor settles the kind first, because it picks the colours and either the
 * picture or the text preview. ReportPreviewModel decides what the text preview says; the code
 * here turns that into widgets. The chart of a long series is worked out on a worker and fills a
 * placeholder later. Both buttons end in tellIfNotOpened, which awaits the outcome and shows its
 * message below them.
 */
#include "widgets/export/report_download_preview_modal.h"

#include "core/reply_markup.h"
#include "services/export/report_export_service.h"
#include "services/session/profile_service.h"
#include "services/speech/audio_service.h"
#include "theme/ixa_theme.h"
#include "widgets/charts/series_work.h"
#include "widgets/common/flow_layout.h"
#include "widgets/common/ixa_modal.h"
#include "widgets/common/path_status_label.h"
#include "widgets/common/text_box.h"
#include "widgets/export/card_share_text.h"
#include "widgets/export/export_palette.h"
#include "widgets/export/report_preview_model.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Both the widest the dialog may get and the width it opens at; the picture's size hint is derived
// from it too, as 460 - 48 = 412.
constexpr int kMaxWidth = 460;
const QColor kWhatsAppGreen(0x22, 0xC5, 0x5E);

using ReportPreviewModel::Kind;

// Excel leaves the switch and takes the return after it, which also answers for a value outside
// the enum. A new kind would silently look like a spreadsheet here and in iconOf until it gets its
// own case.
QColor accentOf(Kind kind) {
  switch (kind) {
    case Kind::image:
      return ExportPalette::violet;
    case Kind::pdf:
      return ExportPalette::blue;
    case Kind::excel:
      break;
  }
  return ExportPalette::green;
}

ExportIcon iconOf(Kind kind) {
  switch (kind) {
    case Kind::image:
      return ExportIcon::image;
    case Kind::pdf:
      return ExportIcon::document;
    case Kind::excel:
      break;
  }
  return ExportIcon::spreadsheet;
}

// The summary as the chat reads it, each span escaped so nothing else becomes markup.
QString boldMarkup(const QString& text) {
  QString html;
  for (const ReplyMarkup::Span& span : ReplyMarkup::spans(text)) {
    // Escaping has to come before the line breaks are replaced and the bold is added; done
    // afterwards, it would turn those tags into visible text.
    QString piece = span.text.toHtmlEscaped();
    piece.replace(u'\n', QStringLiteral("<br>"));
    html += span.bold ? QStringLiteral("<b>") + piece + QStringLiteral("</b>") : piece;
  }
  return html;
}

// A horizontal bar drawn in proportion: segments by weight with 1.5-pixel gaps, or one fill.
class ProportionBar : public QWidget {
 public:
  ProportionBar(QList<ReportPreviewModel::BarSegment> segments, int height, QColor track)
      : _segments(std::move(segments)), _track(std::move(track)) {
    setFixedHeight(height);
  }
  // Turns a fraction into thousandths: 0.75 gives a coloured segment of 750 and a transparent one
  // of 250, through which the track shows. The clamp keeps at least 1, so a fraction of 0 still
  // has a segment, and at 1.0 the second segment is left out.
  static ProportionBar* fill(double fraction, const QColor& color, int height, const QColor& track) {
    const int filled = std::clamp(int(std::lround(fraction * 1000)), 1, 1000);
    QList<ReportPreviewModel::BarSegment> segments{{filled, color}};
    if (filled < 1000) segments.append({1000 - filled, Qt::transparent});
    auto* bar = new ProportionBar(segments, height, track);
    // A gap would be taken off the width before it is shared out, so the coloured part would no
    // longer end exactly at its fraction.
    bar->_gaps = false;
    return bar;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), height() / 2.0, height() / 2.0);
    // The clip rounds the two ends of the whole bar, so the segments can be painted as plain
    // rectangles.
    painter.setClipPath(clip);
    painter.fillRect(rect(), _track);
    int total = 0;
    for (const auto& segment : _segments) total += segment.weight;
    const double gap = _gaps ? 1.5 : 0;
    // The gaps come off first, so segments and gaps together fill the width exactly. Three
    // segments in 390 pixels share 390 - 3 = 387, and weights 500, 300 and 200 get 193.5, 116.1
    // and 77.4.
    const double usable = width() - gap * (_segments.size() - 1);
    double x = 0;
    for (const auto& segment : _segments) {
      // Weights are measured against their own sum, so they need not add up to 1000. The lower
      // limit of 1 avoids a division by zero if they were all 0.
      const double w = usable * segment.weight / std::max(total, 1);
      painter.fillRect(QRectF(x, 0, w, height()), segment.color);
      x += w + gap;
    }
  }

 private:
  QList<ReportPreviewModel::BarSegment> _segments;
  QColor _track;
  bool _gaps = true;
};

// The saved picture with rounded corners, scaled to the width.
class RoundedPicture : public QWidget {
 public:
  explicit RoundedPicture(QPixmap picture) : _picture(std::move(picture)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  }
  // Layouts consult heightForWidth only when this is true; without it the picture would not keep
  // its proportions as the dialog's width changes.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    // Multiplies before dividing because these are integers: a picture of 1080 by 1920 at width
    // 412 gives 791040 / 1080 = 732. An empty picture gets height 0 instead of a division by zero.
    return _picture.width() > 0 ? width * _picture.height() / _picture.width() : 0;
  }
  QSize sizeHint() const override { return {kMaxWidth - 48, heightForWidth(kMaxWidth - 48)}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 12, 12);
    painter.setClipPath(clip);
    // Stretches the picture to whatever rectangle the widget has; its proportions come from
    // heightForWidth, not from here.
    painter.drawPixmap(rect(), _picture);
  }

 private:
  QPixmap _picture;
};

// A plain function, not a coroutine: what the worker runs holds its own copy of the card.
QFuture<std::optional<ReportPreviewModel::Chart>> chartOnWorker(const InsightCardModel& card) {
  return QtConcurrent::run([card] { return ReportPreviewModel::chartOf(card); });
}

}  // namespace

// The card, label, summary and result come by value, so the coroutine owns them whatever happens
// to the caller's copies, and can move the larger ones into the dialog.
QCoro::Task<void> ReportDownloadPreviewModal::show(QWidget* context, InsightCardModel card, QString kindLabel,
                                                   std::optional<QString> summaryText, ExportResult result) {
  AudioService::instance().playPop();
  co_await IxaModal::runOverBackdrop(
      new ReportDownloadPreviewModal(std::move(card), kindLabel, std::move(summaryText), std::move(result)), context,
      IxaOverlaySheet::Edge::centre);
}

ReportDownloadPreviewModal::ReportDownloadPreviewModal(InsightCardModel card, const QString& kindLabel,
                                                       std::optional<QString> summaryText, ExportResult result,
                                                       QWidget* parent)
    : QDialog(parent), _card(std::move(card)), _summaryText(std::move(summaryText)), _result(std::move(result)) {
  // Both names are copied into members, so shareText, which runs on a later click, uses the
  // company and establishment that were current when the dialog opened.
  const UserProfile& profile = ProfileService::instance().profile();
  _companyName = profile.company.name;
  _establishmentName = profile.currentEstablishment;
  const ExportPalette palette = ExportPalette::current();
  // Reads the member, since the result parameter has already been moved from; the same goes for
  // the card, whose title is read from _card below.
  const Kind kind = ReportPreviewModel::kindOf(kindLabel, _result);
  const QColor accent = accentOf(kind);
  setObjectName(QStringLiteral("reportPreview"));
  setWindowTitle(TextBox::labelText(_card.title, font(), false));
  palette.styleDialog(this);
  const QScreen* screen = QGuiApplication::primaryScreen();
  // Four fifths of the usable screen height, so 1000 pixels allow 800; with no screen to ask, the
  // limit is 760. A taller preview scrolls, while the header and buttons stay in view.
  setMaximumSize(kMaxWidth, screen ? int(screen->availableGeometry().height() * 0.8) : 760);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(20, 18, 20, 20);
  root->setSpacing(14);

  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  header->addWidget(ExportPalette::iconTile(iconOf(kind), accent, 46), 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(3);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  titleRow->addWidget(palette.line(_card.title, 16, QFont::ExtraBold, palette.text), 1);
  QLabel* badge = palette.line(ReportPreviewModel::badgeText(kind), 11, QFont::ExtraBold, accent);
  badge->setObjectName(QStringLiteral("kindBadge"));
  badge->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Its box's style sheet takes over the label's margins: the room around the words is kept by
  // centring them in a box wider than they are.
  badge->setAlignment(Qt::AlignCenter);
  badge->setMinimumWidth(badge->fontMetrics().horizontalAdvance(badge->text()) + 18);
  badge->setMinimumHeight(badge->fontMetrics().height() + 6);
  ExportPalette::styleBox(badge, ExportPalette::withAlpha(accent, 30), ExportPalette::withAlpha(accent, 90), 8);
  titleRow->addWidget(badge);
  texts->addLayout(titleRow);
  auto* savedRow = new QHBoxLayout;
  savedRow->setSpacing(5);
  savedRow->addWidget(ExportPalette::icon(ExportIcon::checkCircle, ExportPalette::green, 15));
  PathStatusLabel* saved = palette.status(12.5, QFont::Medium, palette.secondary);
  saved->setStatus(QStringLiteral("Guardado en ") + _result.savedPlace() + QStringLiteral(" · ") + _establishmentName);
  saved->setObjectName(QStringLiteral("savedLine"));
  savedRow->addWidget(saved, 1);
  texts->addLayout(savedRow);
  header->addLayout(texts, 1);
  QPushButton* close = palette.closeButton();
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  header->addWidget(close, 0, Qt::AlignTop);
  root->addLayout(header);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("previewBox"));
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  // Only an image shows the saved file itself. PDF and Excel files are not read back: their
  // preview is rebuilt from the card and the summary.
  QWidget* content = kind == Kind::image ? imagePreview() : textPreview();
  scroll->setWidget(content);
  root->addWidget(scroll, 1);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  QPushButton* open = ExportPalette::filledButton(QStringLiteral("Abrir archivo"), accent);
  open->setObjectName(QStringLiteral("openFile"));
  // The task is handed over still running and the click handler returns at once, so the dialog
  // stays responsive while the system opens the file.
  connect(open, &QPushButton::clicked, this, [this] { tellIfNotOpened(ReportExportService::instance().openExportedFile(_result)); });
  QPushButton* share = ExportPalette::filledButton(QStringLiteral("Enviar por WhatsApp"), kWhatsAppGreen);
  share->setObjectName(QStringLiteral("shareWhatsApp"));
  connect(share, &QPushButton::clicked, this,
          [this] { tellIfNotOpened(ReportExportService::instance().launchWhatsAppMessage(shareText())); });
  buttons->addWidget(open, 1);
  buttons->addWidget(share, 1);
  root->addLayout(buttons);

  // Under the buttons that were pressed: a file or WhatsApp the system did not open.
  _notOpenedBox = new QWidget;
  _notOpenedBox->setObjectName(QStringLiteral("notOpenedBox"));
  ExportPalette::styleStatusBox(_notOpenedBox, ExportPalette::Outcome::notOpened);
  auto* notOpenedLayout = new QVBoxLayout(_notOpenedBox);
  notOpenedLayout->setContentsMargins(12, 8, 12, 8);
  _notOpened = palette.status(12.5, QFont::DemiBold, palette.text);
  _notOpened->setObjectName(QStringLiteral("notOpened"));
  notOpenedLayout->addWidget(_notOpened);
  root->addWidget(_notOpenedBox);
  // Must follow the creation of both the box and its label, which it uses. The export result may
  // already carry a message, shown from the start; an empty one hides the box.
  showNotOpened(_result.notOpened);
  // Comes last, when all the content is in place and the message box is shown or hidden, because
  // the size hint depends on both. A hint of 500 opens at 540, unless the maximum height is lower.
  resize(kMaxWidth, std::min(maximumHeight(), sizeHint().height() + 40));
}

void ReportDownloadPreviewModal::showNotOpened(const QString& message) {
  _notOpened->setStatus(message);
  _notOpenedBox->setVisible(!message.isEmpty());
}

QCoro::Task<void> ReportDownloadPreviewModal::tellIfNotOpened(QCoro::Task<OpenOutcome> opening) {
  // The dialog can be closed and deleted while the system is still opening something. The guarded
  // pointer is made before the wait and checked after it, so nothing touches a deleted dialog.
  QPointer<ReportDownloadPreviewModal> self(this);
  const OpenOutcome opened = co_await std::move(opening);
  // Runs after a success as well: its empty message clears what an earlier failed attempt left
  // under the buttons.
  if (self) self->showNotOpened(opened.message);
}

QString ReportDownloadPreviewModal::shareText() const {
  // voucherData is dereferenced on the strength of this check alone, so hasSaleDocument must stay
  // false for a card without it. Such cards get the voucher message, all others the general one.
  if (ReportExportService::hasSaleDocument(_card)) {
    return CardShareText::voucherMessage(*_card.voucherData, _companyName, _result.remoteUrl);
  }
  return CardShareText::previewCardMessage(_card, _companyName, _establishmentName, _result.remoteUrl);
}

QWidget* ReportDownloadPreviewModal::imagePreview() const {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("imagePreview"));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  // A file that is absent, or that does not load as a picture, leaves the preview blank; the
  // header and both buttons still work.
  if (!_result.filePath.isEmpty() && QFileInfo::exists(_result.filePath)) {
    QPixmap picture(_result.filePath);
    if (!picture.isNull()) {
      auto* shown = new RoundedPicture(picture);
      shown->setObjectName(QStringLiteral("picture"));
      layout->addWidget(shown);
    }
  }
  layout->addStretch(1);
  return box;
}

QWidget* ReportDownloadPreviewModal::textPreview() {
  const ExportPalette palette = ExportPalette::current();
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("textPreview"));
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 4, 0);
  layout->setSpacing(12);

  if (const std::optional<QString> summary = ReportPreviewModel::shownSummary(_summaryText, _card.title)) {
    auto* label = new QLabel(boldMarkup(*summary));
    label->setObjectName(QStringLiteral("summary"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setFont(IxaTheme::font(13.5, QFont::Medium));
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, palette.text);
    label->setPalette(colors);
    layout->addWidget(label);
  }

  if (!_card.items.isEmpty()) {
    auto* figures = new QWidget;
    figures->setObjectName(QStringLiteral("figures"));
    auto* flow = new FlowLayout(figures, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // The count is at most the number of items, which is what keeps the indexing below in range.
    const ReportPreviewModel::ShownFigures shown = ReportPreviewModel::shownFigures(_card);
    for (int i = 0; i < shown.count; ++i) {
      const CardItem& item = _card.items[i];
      auto* figure = new QWidget;
      figure->setObjectName(QStringLiteral("figure"));
      figure->setFixedWidth(132);
      const QColor color = QColor::fromRgba(ReportExportService::resolveVibrantChartColor(item.label, i));
      ExportPalette::styleBox(figure, palette.raised, ExportPalette::withAlpha(color, 115), 10);
      auto* inner = new QVBoxLayout(figure);
      inner->setContentsMargins(10, 8, 10, 8);
      inner->setSpacing(2);
      inner->addWidget(palette.line(item.label, 11.5, QFont::Medium, palette.secondary));
      inner->addWidget(palette.line(item.value, 14, QFont::ExtraBold, palette.text));
      flow->addWidget(figure);
    }
    if (!shown.restText.isEmpty()) {
      auto* rest = palette.line(shown.restText, 11.5, QFont::ExtraBold, palette.secondary);
      rest->setObjectName(QStringLiteral("figuresRest"));
      flow->addWidget(rest);
    }
    layout->addWidget(figures);
  }

  // Stays null when the card has no chart; the spacing above the table depends on it. A
  // placeholder for a pending chart counts as a chart.
  QWidget* chart = nullptr;
  // Short series are worked out right here, so their block is already there when the constructor
  // measures the dialog. Long ones would hold up the interface, so they get an empty place that
  // keeps their position above the table.
  if (_card.chartPoints && SeriesWork::isLong(_card.chartPoints->size())) {
    // The block takes this place once a worker has worked out its figures.
    chart = new QWidget;
    chart->setObjectName(QStringLiteral("chartPending"));
    auto* place = new QVBoxLayout(chart);
    place->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chart);
    showChartOffThread(chart);
  } else if (const std::optional<ReportPreviewModel::Chart> figures = ReportPreviewModel::chartOf(_card)) {
    chart = chartBlock(*figures);
    layout->addWidget(chart);
  }

  const QStringList rows = ReportPreviewModel::tableLines(_card);
  if (!rows.isEmpty()) {
    // Adds 10 - 12 = -2 to offset the layout's own spacing, and only when figures or a chart stand
    // above the table; after a summary alone the usual spacing applies.
    if (!_card.items.isEmpty() || chart) layout->addSpacing(10 - layout->spacing());
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("tableRows"));
    auto* lines = new QVBoxLayout(table);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(4);
    for (const QString& row : rows) lines->addWidget(palette.line(row, 12, QFont::Medium, palette.text));
    layout->addWidget(table);
  }
  layout->addStretch(1);
  return box;
}

// The worker computes figures only, from its own copy of the card. The widgets are built after the
// wait, since Qt allows them only on the interface thread.
QCoro::Task<void> ReportDownloadPreviewModal::showChartOffThread(QWidget* place) {
  QPointer<QWidget> kept(place);
  const std::optional<ReportPreviewModel::Chart> chart = co_await SeriesWork::answeredLater(chartOnWorker(_card));
  // The place is deleted along with the dialog, so a null pointer means the dialog went away
  // during the wait. With no chart, the place simply stays empty.
  if (!kept || !chart) co_return;
  // Relies on textPreview having given the place a layout before starting this coroutine.
  kept->layout()->addWidget(chartBlock(*chart));
}

QWidget* ReportDownloadPreviewModal::chartBlock(const ReportPreviewModel::Chart& chart) const {
  const ExportPalette palette = ExportPalette::current();
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("chartBlock"));
  ExportPalette::styleBox(box, palette.raised, palette.border, 12);
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(12, 10, 12, 12);
  layout->setSpacing(8);
  layout->addWidget(palette.line(QStringLiteral("GRÁFICO INCLUIDO EN EL REPORTE"), 11, QFont::ExtraBold, palette.secondary));
  const QColor track = ExportPalette::withAlpha(palette.secondary, 40);
  // There are no segments when the points add up to 0 or less, and then the legend stands alone.
  // The transparent track lets the box show through the gaps.
  if (!chart.segments.isEmpty()) layout->addWidget(new ProportionBar(chart.segments, 10, Qt::transparent));
  for (const ReportPreviewModel::LegendRow& row : chart.legend) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    auto* swatch = new QWidget;
    swatch->setFixedSize(10, 10);
    ExportPalette::styleBox(swatch, row.color, row.color, 3);
    line->addWidget(swatch);
    line->addWidget(palette.line(row.name, 12, QFont::DemiBold, palette.text), 1);
    QLabel* amount = palette.line(row.amountText, 12, QFont::Bold, row.color);
    amount->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Reserves the full width of the amount plus 4 pixels, so in a narrow row it is the stretching
    // name that gives way and not the figure.
    amount->setMinimumWidth(amount->fontMetrics().horizontalAdvance(row.amountText) + 4);
    line->addWidget(amount);
    layout->addLayout(line);
    layout->addWidget(ProportionBar::fill(row.fill, row.color, 6, track));
  }
  return box;
}
