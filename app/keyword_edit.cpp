/*
 * KeywordEdit is a frameless line edit that lowers every user edit, emits its signals before the
 * base class handles the key or press, and draws its own border.
 */
#include "app/keyword_edit.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace orvane {

KeywordEdit::KeywordEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  // One-pixel margins keep the text clear of the border drawn in paintEvent.
  setTextMargins(1, 1, 1, 1);
  // Typed, pasted, dropped or composed: every user edit passes through textEdited.
  connect(this, &QLineEdit::textEdited, this, &KeywordEdit::lower_letters);
}

void KeywordEdit::lower_letters(const QString& text) {
  const QString lower = text.toLower();
  // setText does not emit textEdited, so this cannot recurse; text already in lower case keeps its
  // cursor and undo history untouched.
  if (lower == text) return;
  const int cursor = cursorPosition();
  setText(lower);
  // setText moves the cursor to the end; toLower can change the length, hence the clamp.
  setCursorPosition(std::min(cursor, int(lower.size())));
}

void KeywordEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) emit enter_pressed();
  QLineEdit::keyPressEvent(event);
}

void KeywordEdit::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) emit left_pressed();
  QLineEdit::mousePressEvent(event);
}

void KeywordEdit::paintEvent(QPaintEvent* event) {
  QLineEdit::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  // A one-pixel pen draws one pixel past the right and bottom edges, so the rectangle shrinks by
  // one.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace orvane
