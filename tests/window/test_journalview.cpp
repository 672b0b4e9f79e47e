// The journal view: what it holds, editing by keyboard, selection and the
// clipboard, and journals far larger than the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>
#include <chrono>
#include <string>

#include "journalview.h"

namespace {

TJournalStore Store(std::initializer_list<const char*> lines) {
  TJournalStore s;
  for (const char* l : lines) s.Append(l);
  return s;
}

// Typed characters as the keyboard delivers them (any script).
void Type(QWidget& w, const QString& text) {
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&w, &press);
  }
}

struct JournalView : ::testing::Test {
  TJournalView view;
  void SetUp() override {
    view.resize(400, 200);
    view.show();
    view.setFocus();
  }
};

TEST_F(JournalView, HoldsTheLinesOfARunEachEndingWithALineBreak) {
  EXPECT_EQ(view.toPlainText(), "");
  view.SetLines(Store({"строка 1", "", "строка 3"}));
  EXPECT_EQ(view.toPlainText(), "строка 1\n\nстрока 3\n");
  // Lines appended after the user's text; a text without a final line break
  // gets one first.
  view.setPlainText("заметка");
  view.AppendLines(Store({"a", "b"}));
  EXPECT_EQ(view.toPlainText(), "заметка\na\nb\n");
  view.AppendLines(Store({"c"}));
  EXPECT_EQ(view.toPlainText(), "заметка\na\nb\nc\n");
  view.appendPlainText("d");
  EXPECT_EQ(view.toPlainText(), "заметка\na\nb\nc\n\nd");
  view.clear();
  view.appendPlainText("только");
  EXPECT_EQ(view.toPlainText(), "только");
  std::string crlf;
  view.SetLines(Store({"x", "y"}));
  view.ForEachPiece("\r\n", [&crlf](std::string_view p) { crlf.append(p); });
  EXPECT_EQ(crlf, "x\r\ny\r\n");
}

TEST_F(JournalView, TypingEnterBackspaceAndDeleteEditTheText) {
  view.setPlainText("abc\ndef");
  QTest::keyClick(&view, Qt::Key_Right);
  Type(view, "Ж1");
  EXPECT_EQ(view.toPlainText(), "aЖ1bc\ndef");
  QTest::keyClick(&view, Qt::Key_Return);
  EXPECT_EQ(view.toPlainText(), "aЖ1\nbc\ndef");
  QTest::keyClick(&view, Qt::Key_Backspace);  // joins the lines again
  EXPECT_EQ(view.toPlainText(), "aЖ1bc\ndef");
  QTest::keyClick(&view, Qt::Key_End);
  QTest::keyClick(&view, Qt::Key_Delete);  // joins with the next line
  EXPECT_EQ(view.toPlainText(), "aЖ1bcdef");
  QTest::keyClick(&view, Qt::Key_Home);
  QTest::keyClick(&view, Qt::Key_Delete);
  EXPECT_EQ(view.toPlainText(), "Ж1bcdef");
  QTest::keyClick(&view, Qt::Key_Backspace);  // nothing before the start
  EXPECT_EQ(view.toPlainText(), "Ж1bcdef");
}

TEST_F(JournalView, SelectionCopiesCutsAndIsReplacedByTyping) {
  view.setPlainText("один\nдва\nтри");
  QTest::keyClick(&view, Qt::Key_Right);
  QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(view.SelectedText(), "дин\nд");
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "дин\nд");
  QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(view.toPlainText(), "ова\nтри");
  QTest::keyClick(&view, Qt::Key_End);
  QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);  // a multi-line paste
  EXPECT_EQ(view.toPlainText(), "овадин\nд\nтри");
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&view, "z");
  EXPECT_EQ(view.toPlainText(), "z");
}

TEST_F(JournalView, MouseSelectsFromPressToRelease) {
  view.setPlainText("0123456789\nabcdefghij");
  const int h = QFontMetrics(view.font()).lineSpacing();
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(4, h / 2));
  QMouseEvent move(QEvent::MouseMove, QPointF(400, h + h / 2), QPointF(400, h + h / 2),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(view.viewport(), &move);
  QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(400, h + h / 2));
  EXPECT_EQ(view.SelectedText(), "0123456789\nabcdefghij");
}

TEST_F(JournalView, AMillionLinesScrollToTheEndAtOnce) {
  TJournalStore big;
  for (int i = 0; i < 1000000; ++i) big.Append("  " + std::to_string(i) + "   1,23456789012345");
  view.SetLines(std::move(big));
  EXPECT_EQ(view.LineCount(), 1000001u);
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(view.CursorLine(), 1000000u);
  EXPECT_EQ(view.verticalScrollBar()->value(), view.verticalScrollBar()->maximum());
  QTest::keyClick(&view, Qt::Key_Up);
  EXPECT_EQ(view.CursorLine(), 999999u);
  view.repaint();  // draws the last lines only
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  EXPECT_EQ(view.verticalScrollBar()->value(), 0);
}

}  // namespace
