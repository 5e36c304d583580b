#pragma once
// How a reply's mark-up reads, one rule for every view that shows, speaks or shares it: "**…**"
// is bold; struck "~~…~~" text is no longer meant and goes, with the blanks before it; tags such
// as "<b>", "#" heading and ">" quote marks, backticks, "__" and "*" around a word or phrase and
// lone "**" or "~~" marks go; a link "[text](address)" becomes its text. A "*" that opens a bullet
// line stays. A span never crosses a line break. Entities ("&amp;", "&#241;") are read, once, as
// the characters they stand for.
#include <QList>
#include <QString>

namespace ReplyMarkup {

struct Span {
  QString text;
  bool bold = false;

  bool operator==(const Span&) const = default;
};

// Reads a text line by line, only as far as it is asked: a reply of megabytes is read as far as
// it is shown.
class Reader {
 public:
  explicit Reader(QString text) : _text(std::move(text)) {}

  // The spans of the next line, its line break included (in the last span) when one follows;
  // nothing once the text is read.
  QList<Span> nextLine();
  bool atEnd() const { return _next > _text.size(); }

 private:
  QString _text;
  qsizetype _next = 0;
};

// Every span in order, neighbours of the same weight joined, none empty.
QList<Span> spans(const QString& text);
// The text as it reads, without its mark-up.
QString plain(const QString& text);

}  // namespace ReplyMarkup
