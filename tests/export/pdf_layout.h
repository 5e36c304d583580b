#pragma once
// Where the texts and shapes of our PDFs land, and what would break the page: a word off the page,
// two words over each other, a word across the edge of a drawn box or across a rule.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace PdfLayout {

// Points from the page's bottom-left corner.
struct Box {
  double left = 0;
  double bottom = 0;
  double right = 0;
  double top = 0;
};

struct Word {
  QString text;
  Box box;
};

struct Page {
  double width = 0;
  double height = 0;
  QList<Word> words;
  // Rectangles filled or stroked, and rules (a rule is a box without width or height).
  QList<Box> shapes;
};

// Our own reading of every page of one of our files: the words of each text placed with the
// standard fonts' widths and their ascender and descender, and the shapes.
QList<Page> read(const QByteArray& pdf);
// The words of every page as poppler's pdftotext places them.
QList<QList<Word>> popplerWords(const QString& path);
// What breaks the page; empty when nothing does.
QStringList problems(const Page& page);

}  // namespace PdfLayout
