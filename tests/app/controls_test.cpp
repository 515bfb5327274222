// The window's own kinds of control, one at a time: keyword box, results list, labels,
// the wrapping button.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

#include <utility>

#include "app/caption_label.h"
#include "app/keyword_edit.h"
#include "app/main_window.h"
#include "app/results_list.h"
#include "app/wrap_button.h"

using namespace orvane;

// Qt Test fixture whose private slots run in declaration order; each slot with a matching _data
// slot runs once per row that slot adds, and reads that row's values with QFETCH.
class ControlsTest : public QObject {
  Q_OBJECT

 private slots:
  void keyword_box_lowers_letters_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("capitals") << "ABC"
                              << "abc";
    QTest::newRow("mixed with digits") << "Ab1-X"
                                       << "ab1-x";
  }

  // The text arrives as simulated key presses, so the lowering must happen as input comes in, not
  // only in setText. The caret check shows that the lowered text still leaves the caret at the
  // end: "Ab1-X" ends with the caret at 5.
  void keyword_box_lowers_letters() {
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    KeywordEdit box;
    QTest::keyClicks(&box, typed);
    QCOMPARE(box.text(), expected);
    QCOMPARE(box.cursorPosition(), int(expected.size()));
  }

  // Chinese arrives through the input method as a committed string.
  void keyword_box_takes_input_method_text_data() {
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("expected");
    QTest::newRow("chinese unchanged") << QStringLiteral("中文资源") << QStringLiteral("中文资源");
    QTest::newRow("chinese and latin") << QStringLiteral("电影HD") << QStringLiteral("电影hd");
    QTest::newRow("full-width letters") << QStringLiteral("ＡＢ") << QStringLiteral("ａｂ");
  }

  // A bare QInputMethodEvent carrying only a commit string is the path an input method takes once
  // composition ends. The full-width row shows that lowering also applies beyond ASCII letters, so
  // "ＡＢ" becomes "ａｂ".
  void keyword_box_takes_input_method_text() {
    QFETCH(QString, committed);
    QFETCH(QString, expected);
    KeywordEdit box;
    QInputMethodEvent commit;
    commit.setCommitString(committed);
    QCoreApplication::sendEvent(&box, &commit);
    QCOMPARE(box.text(), expected);
  }

  // Typing "XY" with the caret between "a" and "b" must insert lowered letters there and leave the
  // caret after them: "a|b" becomes "axy|b", caret at 3, not at the end of the text.
  void keyword_box_keeps_the_caret_in_the_middle() {
    KeywordEdit box;
    QTest::keyClicks(&box, "ab");
    box.setCursorPosition(1);
    QTest::keyClicks(&box, "XY");
    QCOMPARE(box.text(), QString("axyb"));
    QCOMPARE(box.cursorPosition(), 3);
  }

  // Covers both ways clipboard text reaches the box: the paste() slot called directly and the
  // Ctrl+V shortcut. clear() between them means the second comparison passes only if the shortcut
  // itself pasted and lowered the text.
  void keyword_box_lowers_pasted_text() {
    KeywordEdit box;
    QGuiApplication::clipboard()->setText("Ab1");
    box.paste();
    QCOMPARE(box.text(), QString("ab1"));
    box.clear();
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.text(), QString("ab1"));
  }

  void keyword_box_enter_with_any_modifier_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("shift return") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
    QTest::newRow("ctrl enter") << int(Qt::Key_Enter) << int(Qt::ControlModifier);
  }

  // Rows cover Return, keypad Enter, and Shift and Ctrl modifiers, and each must emit once. The
  // plain A keystroke afterwards must leave the count at one, so the signal is tied to the Enter
  // keys only.
  void keyword_box_enter_with_any_modifier() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    KeywordEdit box;
    QSignalSpy enters(&box, &KeywordEdit::enter_pressed);
    QTest::keyClick(&box, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(enters.count(), 1);
    QTest::keyClick(&box, Qt::Key_A);
    QCOMPARE(enters.count(), 1);
  }

  void placeholder_cleared_only_when_exact_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("after");
    const QString placeholder = QStringLiteral("请输入关键字");
    QTest::newRow("placeholder, left") << placeholder << int(Qt::LeftButton) << QString();
    QTest::newRow("placeholder, right") << placeholder << int(Qt::RightButton) << placeholder;
    QTest::newRow("with a space") << placeholder + " " << int(Qt::LeftButton) << placeholder + " ";
    QTest::newRow("other text") << QStringLiteral("电影") << int(Qt::LeftButton)
                                << QStringLiteral("电影");
    QTest::newRow("empty") << QString() << int(Qt::LeftButton) << QString();
  }

  // A whole window is built because the clearing lives in its handler, not in the box. Only a left
  // click on text exactly equal to the placeholder clears it. A right click, a trailing space or
  // other text leave the box as it was, and empty text stays empty.
  void placeholder_cleared_only_when_exact() {
    QFETCH(QString, text);
    QFETCH(int, button);
    QFETCH(QString, after);
    // The window clears the placeholder: its handler hears the box's press.
    MainWindow window(Endpoints{"http://127.0.0.1:9", "http://127.0.0.1:9"});
    window.show();
    KeywordEdit& box = *window.keyword_box();
    box.setText(text);
    QTest::mouseClick(&box, Qt::MouseButton(button), {}, QPoint(50, 17));
    QCOMPARE(box.text(), after);
    // After a clear, the caret must sit at the start of the now empty box.
    if (after.isEmpty()) QCOMPARE(box.cursorPosition(), 0);
    // Nothing puts the placeholder back.
    box.clearFocus();
    QCOMPARE(box.text(), after);
  }

  // Checks the title, starting width and Interactive resize mode of all seven columns; the last
  // column, "url", has zero width and so takes no space.
  void results_list_columns() {
    ResultsList list;
    const QStringList titles = {"类型", "标题(双击跳转到下载页)", "大小", "浏览", "下载", "状态",
                                "url"};
    const QList<int> widths = {65, 450, 80, 80, 80, 81, 0};
    QCOMPARE(list.columnCount(), 7);
    for (int i = 0; i < 7; ++i) {
      QCOMPARE(list.headerItem()->text(i), titles[i]);
      QCOMPARE(list.header()->sectionSize(i), widths[i]);
      QCOMPARE(list.header()->sectionResizeMode(i), QHeaderView::Interactive);
    }
    // Once shown at 836x384, section 6 must still be 0 wide, which rules out the header stretching
    // its last section over the leftover width.
    list.resize(836, 384);
    list.show();
    QCOMPARE(list.header()->sectionSize(6), 0);  // no stretch of the last column
    QVERIFY(!list.header()->sectionsClickable());
    QVERIFY(!list.isSortingEnabled());
    QVERIFY(!list.rootIsDecorated());
    QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list.frameShape(), QFrame::NoFrame);
    // The inactive highlight equals the base colour, so a selected row looks unselected once the
    // list loses focus; the base itself must be white.
    QCOMPARE(list.palette().color(QPalette::Inactive, QPalette::Highlight),
             list.palette().color(QPalette::Base));
    QCOMPARE(list.palette().color(QPalette::Base), QColor(Qt::white));
  }

  // Three rows get byte titles in column 1. A header click at x=100 lands in column 1, since
  // column 0 spans 0..64 and column 1 spans 65..514. With sections not clickable and sorting off,
  // rows 0 and 2 must keep their insertion order.
  void results_list_header_click_sorts_nothing() {
    ResultsList list;
    list.resize(836, 384);
    list.show();
    for (const char* title : {"\xD2\xD2", "\xBC\xD7", "\xB1\xFB"}) {
      list.set_cell(list.append_row(), 1, title);
    }
    QTest::mouseClick(list.header()->viewport(), Qt::LeftButton, {}, QPoint(100, 5));
    QCOMPARE(list.cell(0, 1), std::string("\xD2\xD2"));
    QCOMPARE(list.cell(2, 1), std::string("\xB1\xFB"));
  }

  // Cells take raw byte strings. "shown" is the text expected in the widget for rows that display,
  // and is left empty for rows whose display is not checked, the empty and undecodable ones
  // included.
  void results_list_cells_keep_gbk_bytes_data() {
    QTest::addColumn<QByteArray>("gbk");
    QTest::addColumn<QString>("shown");
    QTest::newRow("chinese") << QByteArray("\xD6\xD0\xCE\xC4") << QStringLiteral("中文");
    QTest::newRow("ascii") << QByteArray("abc 1.2M") << QStringLiteral("abc 1.2M");
    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("undecodable bytes") << QByteArray("a\x80\xFF") << QString();
  }

  void results_list_cells_keep_gbk_bytes() {
    QFETCH(QByteArray, gbk);
    QFETCH(QString, shown);
    ResultsList list;
    const int row = list.append_row();
    QCOMPARE(row, 0);
    // Every column, the zero-width url one included, must return exactly the bytes it was given,
    // even bytes that cannot be displayed.
    for (int column = 0; column < 7; ++column) list.set_cell(row, column, gbk.toStdString());
    for (int column = 0; column < 7; ++column) {
      QCOMPARE(QByteArray::fromStdString(list.cell(row, column)), gbk);
    }
    // Only rows with expected display text compare what the widget shows in column 1.
    if (!shown.isEmpty()) QCOMPARE(list.topLevelItem(0)->text(1), shown);
  }

  // Covers out-of-range access. A missing row, column 7 past the last column, or row -1 each read
  // as an empty string. set_cell on row 5 is dropped without adding rows. first_selected_row gives
  // -1 with nothing selected and again after delete_all_rows.
  void results_list_rows_and_selection() {
    ResultsList list;
    QCOMPARE(list.row_count(), 0);
    QCOMPARE(list.first_selected_row(), -1);
    QCOMPARE(list.cell(0, 0), std::string());
    QCOMPARE(list.append_row(), 0);
    QCOMPARE(list.append_row(), 1);
    QCOMPARE(list.cell(1, 7), std::string());
    QCOMPARE(list.cell(-1, 0), std::string());
    list.set_cell(5, 0, "x");  // no such row: ignored
    QCOMPARE(list.row_count(), 2);
    list.topLevelItem(1)->setSelected(true);
    QCOMPARE(list.first_selected_row(), 1);
    list.delete_all_rows();
    QCOMPARE(list.row_count(), 0);
    QCOMPARE(list.first_selected_row(), -1);
  }

  // double_clicked must fire for a left double click on a row, and also on empty space at y=300,
  // well below the single row; a right double click must not fire it.
  void results_list_double_click_anywhere() {
    ResultsList list;
    list.resize(836, 384);
    list.show();
    list.set_cell(list.append_row(), 1, "row");
    QSignalSpy doubles(&list, &ResultsList::double_clicked);
    const QRect first = list.visualItemRect(list.topLevelItem(0));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, first.center());
    QCOMPARE(doubles.count(), 1);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, QPoint(400, 300));  // below the rows
    QCOMPARE(doubles.count(), 2);
    QTest::mouseDClick(list.viewport(), Qt::RightButton, {}, first.center());
    QCOMPARE(doubles.count(), 2);
  }

  // The caption is read back through the generic "text" property. Pure red ink lets red_columns
  // tell text from the button-coloured background, whose colour is checked at pixel (0,0).
  void caption_label_draws_left_and_cut() {
    CaptionLabel label(QStringLiteral(" 结果排序："));
    label.resize(64, 30);
    QCOMPARE(label.property("text").toString(), QStringLiteral(" 结果排序："));
    label.set_text_color(QColor(255, 0, 0));
    // A short caption sits at the left edge and leaves the right half empty: not centred,
    // not right-aligned.
    label.setText(QStringLiteral("WW"));
    QImage drawn = label.grab().toImage();
    QCOMPARE(drawn.pixelColor(0, 0), label.palette().color(QPalette::Button));
    const auto [first, last] = red_columns(drawn);
    // A first red column within 0..3 puts the text at the left edge, and a last one below half of
    // the 64-pixel width rules out centring or right alignment.
    QVERIFY2(first >= 0 && first <= 3, qPrintable(QString::number(first)));
    QVERIFY2(last < drawn.width() / 2, qPrintable(QString::number(last)));
    // A long one starts at the same place and reaches the right edge, where it is cut.
    label.setText(QString(40, QChar('W')));
    drawn = label.grab().toImage();
    QCOMPARE(drawn.pixelColor(0, 0), label.palette().color(QPalette::Button));
    const auto [long_first, long_last] = red_columns(drawn);
    // Forty W's overflow 64 pixels. Starting at the same column shows long text is not shifted
    // left to fit, and ink within 3 pixels of the right edge shows it runs to the edge and is cut
    // there.
    QCOMPARE(long_first, first);
    QVERIFY2(long_last >= drawn.width() - 3, qPrintable(QString::number(long_last)));
  }

  // The one-line caption's ink height is the baseline. At the same 221-pixel width, the long
  // caption must grow the ink band by more than 4 rows, as a second line would.
  void wrap_button_wraps_long_captions() {
    WrapButton button(QStringLiteral("马上一键检查所有分享是否失效？"));
    button.resize(221, 30);
    QVERIFY(!button.isDefault());
    QVERIFY(!button.autoDefault());
    const int one_line = ink_rows(button);
    button.setText(QStringLiteral("正在检查第 12 个分享，共 300 个，已发现失效 3 个，请稍候再看"));
    QVERIFY2(ink_rows(button) > one_line + 4, "the long caption should take a second line");
  }

 private:
  // The first and last columns holding red caption ink, -1 when none.
  static std::pair<int, int> red_columns(const QImage& drawn) {
    // Both stay -1 when no column holds red ink. The outer loop walks columns and breaks out of a
    // column at its first red pixel, since one hit is enough to count it.
    int first = -1, last = -1;
    for (int x = 0; x < drawn.width(); ++x) {
      for (int y = 0; y < drawn.height(); ++y) {
        const QColor c = drawn.pixelColor(x, y);
        // Keeps only strongly red pixels; blended edge pixels with much green in them are not
        // counted.
        if (c.red() > 150 && c.green() < 100) {
          if (first < 0) first = x;
          last = x;
          break;
        }
      }
    }
    return {first, last};
  }

  // Height of the band of rows holding caption ink (dark pixels) inside the bevel.
  static int ink_rows(QWidget& widget) {
    // grab() can return an image at the device pixel ratio; scaling to the widget size makes the
    // loop coordinates widget pixels.
    const QImage drawn = widget.grab().toImage().scaled(widget.size());
    int top = -1, bottom = -1;
    // Skips 2 rows at top and bottom and 6 columns at each side to stay clear of the bevel; a gray
    // value below 90 counts as ink.
    for (int y = 2; y < drawn.height() - 2; ++y) {
      for (int x = 6; x < drawn.width() - 6; ++x) {
        if (qGray(drawn.pixel(x, y)) < 90) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
      }
    }
    // Returns 0 when no dark pixel was found, otherwise the inclusive span: ink from y=9 to y=20
    // gives 12.
    return top < 0 ? 0 : bottom - top + 1;
  }
};

// QTEST_MAIN creates the QApplication that the widgets and clipboard need, then runs every private
// slot.
QTEST_MAIN(ControlsTest)
#include "controls_test.moc"
