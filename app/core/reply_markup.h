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
// The line a reply's summary is taken from, as it reads: its first line of prose (a line in a
// paragraph of numbered items, or after a quote or a heading, counts), looked for up to the first
// bulleted list; else the first item of a list, without its bullet or number; a quote or a
// heading only when the reply holds nothing else. Empty for a blank reply.
QString leadLine(const QString& text);

}  // namespace ReplyMarkup
