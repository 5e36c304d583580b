#pragma once
// A key a user presses, generated for properties over the keyboard and delivered as the window
// would: to whatever holds the focus.
#include <QApplication>
#include <QTest>
#include <ostream>
#include <rapidcheck.h>

#include "whole_range.h"

enum class Key { tab, backtab, letter, escape };

struct KeyPress {
  Key key;
  char letter;
};

inline void showValue(const KeyPress& press, std::ostream& os) {
  if (press.key == Key::tab) os << "Tab";
  else if (press.key == Key::backtab) os << "Backtab";
  else if (press.key == Key::escape) os << "Escape";
  else os << "'" << press.letter << "'";
}

// Presses among `keys`, a letter from a to z where the key is a letter.
inline rc::Gen<KeyPress> keyPresses(std::vector<Key> keys) {
  return rc::gen::build<KeyPress>(rc::gen::set(&KeyPress::key, rc::gen::elementOf(std::move(keys))),
                                  rc::gen::set(&KeyPress::letter, wholeRange('a', 'z')));
}

inline void pressKey(const KeyPress& press, QWidget* withoutFocus) {
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : withoutFocus;
  switch (press.key) {
    case Key::tab: QTest::keyClick(target, Qt::Key_Tab); break;
    case Key::backtab: QTest::keyClick(target, Qt::Key_Backtab, Qt::ShiftModifier); break;
    case Key::letter: QTest::keyClick(target, press.letter); break;
    case Key::escape: QTest::keyClick(target, Qt::Key_Escape); break;
  }
}
