// The journal view: what it holds, editing by keyboard, selection and the
// clipboard, undo and redo, the edit menu, and journals far larger than the
// window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <string>
#include <vector>

#include "journalview.h"

using namespace fa::window;

namespace {

// Each literal becomes one line of the store, so Store({"x", "y"}) holds two lines; the line break
// after the last one comes from the view, not from here.
TJournalStore Store(std::initializer_list<const char*> lines) {
  TJournalStore s;
  for (const char* l : lines) s.Append(l);
  return s;
}

// Typed characters as the keyboard delivers them (any script).
void Type(QWidget& w, const QString& text) {
  // One key press per UTF-16 unit, with key code 0: only the event's text says what was typed, so
  // this reaches letters that have no Qt::Key of their own. A character outside the basic plane
  // would arrive as two presses.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(&w, &press);
  }
}

struct JournalView : ::testing::Test {
  // A fresh view for each test, so every test starts with an empty journal and nothing to undo.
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
  // "заметка" lacks a final break and gets one before "a". The text then ends in a break, so the
  // next call puts "c" straight after it with no blank line between.
  view.AppendLines(Store({"a", "b"}));
  EXPECT_EQ(view.toPlainText(), "заметка\na\nb\n");
  view.AppendLines(Store({"c"}));
  EXPECT_EQ(view.toPlainText(), "заметка\na\nb\nc\n");
  // Unlike AppendLines, this starts a new line even when the last one is empty: "c\n" becomes
  // "c\n\nd". Only in an empty journal, as below, does the text go in without a break before it.
  view.appendPlainText("d");
  EXPECT_EQ(view.toPlainText(), "заметка\na\nb\nc\n\nd");
  view.clear();
  view.appendPlainText("только");
  EXPECT_EQ(view.toPlainText(), "только");
  std::string crlf;
  view.SetLines(Store({"x", "y"}));
  // The pieces include the separators, and the empty line after "y" is why the text ends with one
  // more "\r\n".
  view.ForEachPiece("\r\n", [&crlf](std::string_view p) { crlf.append(p); });
  EXPECT_EQ(crlf, "x\r\ny\r\n");
}

TEST_F(JournalView, TypingEnterBackspaceAndDeleteEditTheText) {
  view.setPlainText("abc\ndef");
  // setPlainText leaves the cursor at the start, so one Right puts it between "a" and "b".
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
  // From column 1 of the first line to column 1 of the second: "дин", the break and "д". Cutting
  // that joins what is left, "о" and "ва".
  QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(view.SelectedText(), "дин\nд");
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "дин\nд");
  QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(view.toPlainText(), "ова\nтри");
  QTest::keyClick(&view, Qt::Key_End);
  // Pasted at the end of "ова", the clipboard's first line continues that line and its last line,
  // "д", stands before the break that was already there.
  QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);  // a multi-line paste
  EXPECT_EQ(view.toPlainText(), "овадин\nд\nтри");
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(&view, "z");
  EXPECT_EQ(view.toPlainText(), "z");
}

TEST_F(JournalView, MouseSelectsFromPressToRelease) {
  view.setPlainText("0123456789\nabcdefghij");
  const int h = QFontMetrics(view.font()).lineSpacing();
  // Half a line height down is the middle of the first line, and one and a half the middle of the
  // second. An x of 400 is past the text, so the selection has to stop at the line's end.
  QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(4, h / 2));
  // Built by hand so that it reports the left button as held: a move has no button of its own, and
  // the held one is what makes it a drag.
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
  // A million lines and the empty one after the final break; the last line's index is therefore
  // 1000000.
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

// Goes through the keyboard shortcut, so the key handling is tested along with the history.
void Undo(QWidget& w) { QTest::keyClick(&w, Qt::Key_Z, Qt::ControlModifier); }

TEST_F(JournalView, EveryKindOfEditIsOneStepToUndoAndRedo) {
  // Each action below is one step: undone in turn from the last they give
  // back the text before each, and redone (Ctrl+Y, Ctrl+Shift+Z) the text
  // after each again.
  const std::vector<std::pair<const char*, std::function<void()>>> actions = {
      {"run's lines",
       [&] {
         view.SetLines(Store({"Таблица", "1;2"}));
       }},
      {"typing a run of characters", [&] { Type(view, "заметка к прогону"); }},
      {"Enter", [&] { QTest::keyClick(&view, Qt::Key_Return); }},
      {"typing after Enter", [&] { Type(view, "xyz"); }},
      {"moving, then typing",
       [&] {
         // The move ends the run of typing: without it "ab" would join the step of "xyz".
         QTest::keyClick(&view, Qt::Key_Left);
         Type(view, "ab");
       }},
      {"Backspace held",
       [&] {
         // The line so far reads "xyab" before the cursor, so four presses empty it up to its
         // start and stop short of the line break, whose removal is the next action's step.
         for (int i = 0; i < 4; ++i) QTest::keyClick(&view, Qt::Key_Backspace);
       }},
      {"Backspace joining lines",
       [&] {
         QTest::keyClick(&view, Qt::Key_Home);
         QTest::keyClick(&view, Qt::Key_Backspace);
       }},
      {"Delete held",
       [&] {
         QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
         for (int i = 0; i < 3; ++i) QTest::keyClick(&view, Qt::Key_Delete);
       }},
      {"cut",
       [&] {
         // From the start of the journal one line down: the first line goes together with its
         // break. The paste that follows relies on the clipboard filled here.
         QTest::keyClick(&view, Qt::Key_Down, Qt::ShiftModifier);
         QTest::keyClick(&view, Qt::Key_X, Qt::ControlModifier);
       }},
      {"paste of lines", [&] { QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier); }},
      {"typing over a selection",
       [&] {
         QTest::keyClick(&view, Qt::Key_Up, Qt::ShiftModifier);
         Type(view, "Q");
       }},
      {"more lines of a run",
       [&] {
         view.AppendLines(Store({"a", "b"}));
       }},
      {"a line added", [&] { view.appendPlainText("конец"); }},
      {"clear", [&] { view.clear(); }},
      {"text set", [&] { view.setPlainText("новый\nтекст"); }},
  };
  // texts[i] is the text after i actions, so it has one entry more than actions, and action i - 1
  // leads from texts[i - 1] to texts[i].
  std::vector<QString> texts = {view.toPlainText()};
  for (const auto& [what, act] : actions) {
    act();
    // An action without effect would make two neighbouring texts equal, and the undo checks below
    // could not tell whether its step was there.
    ASSERT_NE(view.toPlainText(), texts.back()) << what << " changed nothing";
    texts.push_back(view.toPlainText());
  }
  for (std::size_t i = actions.size(); i > 0; --i) {
    Undo(view);
    EXPECT_EQ(view.toPlainText(), texts[i - 1]) << "undo of " << actions[i - 1].first;
  }
  // Nothing may be left over: an action recorded as two steps would show here, if not already in
  // the loop.
  EXPECT_FALSE(view.CanUndo());
  Undo(view);  // nothing left to undo
  EXPECT_EQ(view.toPlainText(), texts.front());
  for (std::size_t i = 1; i <= actions.size(); ++i) {
    // Odd steps use Ctrl+Y and even ones Ctrl+Shift+Z, so both shortcuts must walk the same
    // history.
    if (i % 2)
      QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
    else
      QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(view.toPlainText(), texts[i]) << "redo of " << actions[i - 1].first;
  }
  EXPECT_FALSE(view.CanRedo());
}

TEST_F(JournalView, UndoPutsTheCursorBackAndANewEditEndsRedo) {
  view.setPlainText("один\nдва");
  QTest::keyClick(&view, Qt::Key_Down);
  QTest::keyClick(&view, Qt::Key_End);
  Type(view, "!");
  // Moves the cursor away first; otherwise the checks below could not tell a restored cursor from
  // one that had stayed near the edit.
  QTest::keyClick(&view, Qt::Key_Home, Qt::ControlModifier);
  Undo(view);
  EXPECT_EQ(view.toPlainText(), "один\nдва");
  EXPECT_EQ(view.CursorLine(), 1u);
  EXPECT_EQ(view.CursorColumn(), 3);
  EXPECT_TRUE(view.CanRedo());
  Type(view, "?");
  EXPECT_FALSE(view.CanRedo());
  EXPECT_EQ(view.toPlainText(), "один\nдва?");
}

TEST_F(JournalView, SelectAllAndAKeyOnAMillionLinesComeBackWithOneUndo) {
  // The whole journal typed over and back, again and again, at the cost of a
  // few records: its lines are moved into the step and back, never copied.
  TJournalStore big;
  for (int i = 0; i < 1000000; ++i) big.Append("  " + std::to_string(i) + "   1,23456789012345");
  view.SetLines(std::move(big));
  const QString last = "  999999   1,23456789012345";
  // A place in the middle, which neither the top nor the end of the journal would give by chance;
  // the scroll bar counts in lines, so its value is then 500000.
  view.ShowLineAtTop(500000);
  // Where the text of a line lies: the same place after the rounds if the
  // lines went into the steps and came back without being copied.
  const auto where = [&](std::size_t line) {
    // Static, so that its address is fixed and outlives the call: separators are told from lines
    // by that address, not by their text.
    static constexpr std::string_view sep = "\n";
    std::size_t i = 0;
    const char* at = nullptr;
    view.ForEachPiece(sep, [&](std::string_view piece) {
      if (piece.data() == sep.data()) return;
      // Counts every piece of text, matching or not, so that i stays the line's index.
      if (i++ == line) at = piece.data();
    });
    return at;
  };
  const char* const before = where(500000);
  // Without this, a line never found would give null both times and the comparison at the end
  // would pass for nothing.
  ASSERT_NE(before, nullptr);
  for (int round = 0; round < 40; ++round) {
    // In each round the lines leave the journal twice, by typing and by redo, and come back twice
    // by undo, so the next round starts from the full text again.
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(&view, "x");
    ASSERT_EQ(view.LineCount(), 1u);
    Undo(view);
    ASSERT_EQ(view.LineCount(), 1000001u);
    ASSERT_TRUE(view.HasSelection());                      // the selection is back as well,
    ASSERT_EQ(view.verticalScrollBar()->value(), 500000);  // and the lines in sight
    QTest::keyClick(&view, Qt::Key_Y, Qt::ControlModifier);
    ASSERT_EQ(view.toPlainText(), "x");
    Undo(view);
  }
  EXPECT_EQ(where(500000), before);
  QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(view.SelectedText(), "");
  // The last line is the empty one after the final break; the one above it, index 999999, holds
  // the last text.
  QTest::keyClick(&view, Qt::Key_Up);
  QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
  EXPECT_EQ(view.SelectedText(), last);
}

// The edit menu's items, in order: text, shortcut shown, enabled.
struct TItem {
  std::string text;
  std::string keys;
  bool enabled;
  friend bool operator==(const TItem&, const TItem&) = default;
  // A friend found through the argument's type, which is how GoogleTest prints the items when two
  // menus differ.
  friend void PrintTo(const TItem& i, std::ostream* os) {
    *os << (i.text.empty() ? "----" : i.text) << " " << i.keys << (i.enabled ? "" : " (off)");
  }
};

std::vector<TItem> Items(QMenu* menu) {
  std::vector<TItem> items;
  for (QAction* a : menu->actions()) {
    // Separators are reduced to one fixed value, the same as in Menu below, so their own enabled
    // state does not matter.
    if (a->isSeparator())
      items.push_back({"", "", true});
    else
      items.push_back(
          {a->text().toStdString(), a->shortcut().toString().toStdString(), a->isEnabled()});
  }
  return items;
}

// One flag, selection, governs cut, copy and delete alike. Separators take up places too, which
// makes delete item 6 and select all item 8 in the tests.
std::vector<TItem> Menu(bool undo, bool redo, bool selection, bool paste, bool selectAll) {
  return {{"Отменить", "Ctrl+Z", undo},
          {"Повторить", "Ctrl+Y", redo},
          {"", "", true},
          {"Вырезать", "Ctrl+X", selection},
          {"Копировать", "Ctrl+C", selection},
          {"Вставить", "Ctrl+V", paste},
          {"Удалить", "Del", selection},
          {"", "", true},
          {"Выделить всё", "Ctrl+A", selectAll}};
}

TEST_F(JournalView, TheEditMenuOffersWhatCanBeDone) {
  const auto menu = [this] {
    // A new menu at each call, deleted here, so the items show the state of the journal and
    // clipboard at that moment.
    std::unique_ptr<QMenu> m(view.CreateContextMenu());
    return Items(m.get());
  };
  // The clipboard is shared by the whole program and may hold text from an earlier test, which
  // would enable paste.
  QGuiApplication::clipboard()->clear();
  EXPECT_EQ(menu(), Menu(false, false, false, false, false));  // an empty journal
  view.appendPlainText("строка");
  EXPECT_EQ(menu(), Menu(true, false, false, false, true));
  QTest::keyClick(&view, Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(menu(), Menu(true, false, true, false, true));
  QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(menu(), Menu(true, false, true, true, true));
  QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(menu(), Menu(true, false, true, true, false));  // all of it selected
  // Selecting and copying are no steps: one undo takes back the added line itself and leaves the
  // journal empty, with only redo and paste on offer.
  Undo(view);
  EXPECT_EQ(menu(), Menu(false, true, false, true, false));

  // The right mouse button opens it; its items act on the journal.
  view.setPlainText("первая\nвторая");
  // Selects "первая" without its break, so there is a selection but not of everything, and select
  // all stays enabled.
  QTest::keyClick(&view, Qt::Key_End, Qt::ShiftModifier);
  const QPoint at = view.viewport()->rect().center();
  QContextMenuEvent click(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &click);
  // The popup is looked up after the event has been handled, so the view must show its menu
  // without waiting for it to close.
  auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Items(popup), Menu(true, false, true, true, true));
  popup->actions()[6]->trigger();  // Удалить
  popup->close();
  EXPECT_EQ(view.toPlainText(), "\nвторая");
  // Still the single letter copied earlier: deleting, unlike cutting, does not touch the
  // clipboard.
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "с");  // the clipboard kept
  // Built after the deletion, when there is a step to undo; both items triggered below come from
  // this one menu.
  std::unique_ptr<QMenu> again(view.CreateContextMenu());
  again->actions()[0]->trigger();  // Отменить
  EXPECT_EQ(view.toPlainText(), "первая\nвторая");
  again->actions()[8]->trigger();  // Выделить всё
  EXPECT_EQ(view.SelectedText(), "первая\nвторая");
}

}  // namespace
