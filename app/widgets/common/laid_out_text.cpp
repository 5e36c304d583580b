#include "widgets/common/laid_out_text.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace {
// Widths remembered: a resizing window asks new ones without end.
constexpr qsizetype kKnownWidths = 16;
}  // namespace

LaidOutText::LaidOutText(QObject* owner) : _document(new QTextDocument(owner)) {
  _document->setDocumentMargin(0);
  _document->setUndoRedoEnabled(false);
  forgetLayout();
}

// A document without a page lays nothing out: a change of font, option or text costs no pass
// until a width is asked.
void LaidOutText::forgetLayout() {
  _document->setPageSize(QSizeF(0, 0));
  _laidOutWidth = -1;
  _sizes.clear();
}

void LaidOutText::setRichText(const QString& html, const QFont& font) {
  forgetLayout();
  _document->setDefaultFont(font);
  _document->setHtml(html);
  keepGlyphs();
}

void LaidOutText::setPlainText(const QString& text, const QFont& font, const QTextOption& option) {
  forgetLayout();
  _document->setDefaultFont(font);
  _document->setDefaultTextOption(option);
  _document->setPlainText(text);
  keepGlyphs();
}

// Drawing keeps the glyphs the last layout shaped instead of shaping every line again.
void LaidOutText::keepGlyphs() {
  for (QTextBlock block = _document->begin(); block.isValid(); block = block.next()) block.layout()->setCacheEnabled(true);
}

void LaidOutText::layOutAt(int width) {
  if (width == _laidOutWidth) return;
  _document->setTextWidth(width);
  _laidOutWidth = width;
}

LaidOutText::Size LaidOutText::sizeAt(int width) {
  width = std::max(width, 1);
  if (const auto known = _sizes.constFind(width); known != _sizes.cend()) return *known;
  layOutAt(width);
  // Asking the size lays the document out; its blocks' lines are known after.
  Size size{int(std::ceil(_document->idealWidth())), int(std::ceil(_document->size().height())), 0, 0};
  for (QTextBlock block = _document->begin(); block.isValid(); block = block.next()) {
    size.lines += block.layout()->lineCount();
    size.breaks += 1 + int(block.text().count(QChar::LineSeparator));
  }
  if (_sizes.size() >= kKnownWidths) _sizes.clear();
  _sizes.insert(width, size);
  return size;
}

int LaidOutText::heightAt(int width) { return sizeAt(width).height; }

int LaidOutText::usedWidthAt(int width) { return sizeAt(width).used; }

int LaidOutText::linesAt(int width) { return sizeAt(width).lines; }

QSize LaidOutText::hintAt(int reading) {
  const Size size = sizeAt(reading);
  return {size.lines > size.breaks ? std::max(reading, 1) : size.used, size.height};
}

void LaidOutText::draw(QPainter& painter, const QPointF& topLeft, int width, const QColor& ink) {
  layOutAt(std::max(width, 1));
  QAbstractTextDocumentLayout::PaintContext context;
  context.palette.setColor(QPalette::Text, ink);
  painter.save();
  painter.translate(topLeft);
  _document->documentLayout()->draw(&painter, context);
  painter.restore();
}
