// The window driven from the keyboard alone: the order of the Tab key, moving
// into the function list without choosing from it, the menu by F10 and Alt,
// the speed buttons' commands by their keys, and undo in the journal.
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <set>

#include "core/appstate.h"
#include "core/run.h"
#include "window_fixture.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::window;

namespace {

// The control that holds the focus: the part of a control that takes it (the
// tab bar of the page control, the line edit of a combo box) names its control.
std::string FocusName() {
  QWidget* w = QApplication::focusWidget();
  while (w && (w->objectName().isEmpty() || w->objectName().startsWith(QStringLiteral("qt_"))))
    w = w->parentWidget();
  return w ? w->objectName().toStdString() : std::string("(none)");
}

class WindowKeyboard : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
  }
  void TearDown() override {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    WindowTest::TearDown();
  }
  QWidget* Target() {
    return QApplication::focusWidget() ? QApplication::focusWidget() : form.get();
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(Target(), key, mods);
  }
  // The focus after each of `count` presses of Tab (Shift+Tab when back).
  std::vector<std::string> Walk(std::size_t count, bool back = false) {
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < count; ++i) {
      Key(Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
      seen.push_back(FocusName());
    }
    return seen;
  }
};

const std::vector<std::string> kPanels = {"EditXB",
                                          "EditXE",
                                          "CbBoxXbXeX",
                                          "EditScale",
                                          "EditParm",  // Panel2
                                          "EditNumP",
                                          "CmbBoxDTFMhet",
                                          "CheckBoxOutDeg",
                                          "ComboBoxReportStyle",
                                          "ComboBoxDTFCoeffStyle",  // Panel6
                                          "EditOp1",
                                          "EditOp2",
                                          "EditRes",
                                          "CbBoxSelFunc",  // Panel4
                                          "LBoxSelFunc",
                                          "EditSelectFunc"};  // Panel3

TEST_F(WindowKeyboard, TabGoesFromThePageControlThroughThePanelsAndRoundAgain) {
  // The journal tab shown: its command box and memo follow the tab bar.
  std::vector<std::string> round = {"CBoxReportCmd", "MemoReport"};
  round.insert(round.end(), kPanels.begin(), kPanels.end());
  round.push_back("PageControl1");
  form->PageControl1->setFocus(Qt::TabFocusReason);
  ASSERT_EQ(FocusName(), "PageControl1");
  EXPECT_EQ(Walk(round.size()), round);
  EXPECT_EQ(Walk(2), (std::vector<std::string>{"CBoxReportCmd", "MemoReport"}));  // and round again

  // Backwards, Shift+Tab visits the same controls in the opposite order.
  form->PageControl1->setFocus(Qt::BacktabFocusReason);
  std::vector<std::string> back(round.rbegin() + 1, round.rend());
  back.push_back("PageControl1");
  EXPECT_EQ(Walk(back.size(), true), back);

  // A graph tab shown: nothing on it takes the focus.
  form->PageControl1->setCurrentIndex(2);
  form->PageControl1->setFocus(Qt::TabFocusReason);
  std::vector<std::string> graphRound = kPanels;
  graphRound.push_back("PageControl1");
  EXPECT_EQ(Walk(graphRound.size()), graphRound);
}

TEST_F(WindowKeyboard, MovingIntoTheFunctionListChoosesNothing) {
  // Shift+Tab from the page control lands in the list by way of the edit.
  form->PageControl1->setFocus(Qt::TabFocusReason);
  EXPECT_EQ(Walk(2, true), (std::vector<std::string>{"EditSelectFunc", "LBoxSelFunc"}));
  EXPECT_EQ(form->State().SelFuncIndex, -1);
  EXPECT_EQ(Text("EditSelectFunc"), "");
  EXPECT_TRUE(form->LBoxSelFunc->selectedItems().isEmpty());
  Click("SpButCalcDTF");
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Info(kNoFunctionText)});

  // The arrow keys choose, as in any list box: Down from nothing chooses the
  // first entry, then the next.
  Key(Qt::Key_Down);
  EXPECT_EQ(form->State().SelFuncIndex, 0);
  EXPECT_EQ(Text("EditSelectFunc"), "  0 : Квадрат(X)");
  Key(Qt::Key_Down);
  EXPECT_EQ(form->State().SelFuncIndex, 1);
  EXPECT_EQ(Text("EditSelectFunc"), "  1 : Корень(X)");

  // Ctrl+click takes the mark off the chosen entry without choosing another;
  // Enter chooses the entry under the cursor again.
  Key(Qt::Key_Down);
  QListWidget* list = form->LBoxSelFunc;
  const QRect row2 = list->visualItemRect(list->item(2));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, row2.center());
  EXPECT_TRUE(list->selectedItems().isEmpty());
  EXPECT_EQ(form->State().SelFuncIndex, 2);
  SetText("EditSelectFunc", "");
  Key(Qt::Key_Return);
  EXPECT_EQ(form->State().SelFuncIndex, 2);
  EXPECT_EQ(Text("EditSelectFunc"), "  2 : Power(X, Parm)");
  EXPECT_EQ(list->selectedItems().size(), 1);

  // Leaving and coming back changes nothing.
  Walk(1);
  Walk(1, true);
  EXPECT_EQ(FocusName(), "LBoxSelFunc");
  EXPECT_EQ(form->State().SelFuncIndex, 2);
}

TEST_F(WindowKeyboard, F10AndAltAloneOpenTheMenu) {
  form->EditXB->setFocus();
  Key(Qt::Key_F10);
  EXPECT_EQ(QApplication::activePopupWidget(), form->N1);
  EXPECT_EQ(form->N1->activeAction(), form->Harvex1);  // Enter would take it
  Key(Qt::Key_Escape);                                 // closes the menu
  if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
  ASSERT_EQ(QApplication::activePopupWidget(), nullptr);

  form->EditXB->setFocus();
  QTest::keyPress(Target(), Qt::Key_Alt, Qt::AltModifier);
  QTest::keyRelease(Target(), Qt::Key_Alt, Qt::NoModifier);
  EXPECT_EQ(QApplication::activePopupWidget(), form->N1);
  form->N1->close();

  // Alt held for another key is no call for the menu; neither is F10 with a
  // modifier.
  form->EditXB->setFocus();
  QTest::keyPress(Target(), Qt::Key_Alt, Qt::AltModifier);
  QTest::keyClick(Target(), Qt::Key_X, Qt::AltModifier);
  QTest::keyRelease(Target(), Qt::Key_Alt, Qt::NoModifier);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  Key(Qt::Key_F10, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(FocusName(), "EditXB");
}

// --- the speed buttons' commands ---

TEST_F(WindowKeyboard, TheButtonsCommandsHaveKeysNoEditUses) {
  // The menus after "Анализ" and their keys, as the user's guide lists them.
  std::vector<std::string> titles;
  for (QAction* m : form->MainMenu1->actions()) titles.push_back(m->text().toStdString());
  EXPECT_EQ(titles, (std::vector<std::string>{"Файлы", "Функция", "Анализ", "Задатчик",
                                              "Калькулятор", "Журнал", "Графики", "Справка"}));
  EXPECT_EQ(form->N7->actions().front(), form->Calculate1);
  EXPECT_EQ(form->Calculate1->text().toStdString(), "Вычислить");

  // Every key belongs to one command, and none is a key the edits, the
  // journal or the lists take for themselves.
  std::set<QKeySequence> seen;
  const QKeySequence::StandardKey editKeys[] = {QKeySequence::Undo,
                                                QKeySequence::Redo,
                                                QKeySequence::Cut,
                                                QKeySequence::Copy,
                                                QKeySequence::Paste,
                                                QKeySequence::Delete,
                                                QKeySequence::SelectAll,
                                                QKeySequence::Deselect,
                                                QKeySequence::MoveToNextWord,
                                                QKeySequence::DeleteEndOfLine,
                                                QKeySequence::DeleteStartOfWord,
                                                QKeySequence::InsertLineSeparator};
  for (QAction* m : form->MainMenu1->actions()) {
    for (QAction* a : m->menu()->actions()) {
      if (a->shortcut().isEmpty()) continue;
      SCOPED_TRACE(a->text().toStdString());
      EXPECT_TRUE(seen.insert(a->shortcut()).second)
          << "twice: " << a->shortcut().toString().toStdString();
      for (const auto k : editKeys)
        for (const QKeySequence& taken : QKeySequence::keyBindings(k))
          EXPECT_NE(a->shortcut(), taken);
      const QKeyCombination c = a->shortcut()[0];
      EXPECT_NE(c, QKeyCombination(Qt::CTRL, Qt::Key_Y));  // the journal's redo
      EXPECT_NE(c.key(), Qt::Key_F4);                      // opens a combo box's list
      EXPECT_NE(c.key(), Qt::Key_F10);                     // opens the menu
      EXPECT_TRUE(c.keyboardModifiers() == Qt::NoModifier
                      ? c.key() >= Qt::Key_F1 && c.key() <= Qt::Key_F35
                      : (c.keyboardModifiers() & Qt::ControlModifier) != 0)
          << "a plain key would be typed into the edits";
    }
  }
  EXPECT_EQ(seen.size(), 16u);  // with the setup commands' Ctrl+O and Ctrl+S
}

TEST_F(WindowKeyboard, F9AndEnterInThePointCountRunAsTheButtonDoes) {
  PickFunction(10);
  Click("SpButCalcDTF");
  const QString byButton = form->MemoReport->toPlainText();
  ASSERT_EQ(JournalLines().size(), 600u);
  // F9 wherever the focus is, the journal included.
  for (QWidget* w :
       std::initializer_list<QWidget*>{form->EditXB, form->MemoReport, form->LBoxSelFunc}) {
    SCOPED_TRACE(w->objectName().toStdString());
    form->MemoReport->setPlainText("до");
    w->setFocus();
    Key(Qt::Key_F9);
    EXPECT_EQ(form->MemoReport->toPlainText(), byButton);
  }
  // Enter in "Число точек" runs; in another edit it does not.
  form->MemoReport->setPlainText("до");
  form->EditXB->setFocus();
  Key(Qt::Key_Return);
  EXPECT_EQ(form->MemoReport->toPlainText(), "до");
  form->EditNumP->setFocus();
  Key(Qt::Key_Return);
  EXPECT_EQ(form->MemoReport->toPlainText(), byButton);
  form->MemoReport->setPlainText("до");
  Key(Qt::Key_Enter, Qt::KeypadModifier);
  EXPECT_EQ(form->MemoReport->toPlainText(), byButton);
  // The handler's boxes too: the run refuses what the button refuses.
  SetText("EditNumP", "x");
  Key(Qt::Key_F9);
  EXPECT_EQ(TakeBoxes().size(), 1u);
}

TEST_F(WindowKeyboard, KeysOfTheCalculatorAndTheValueSetterDoWhatTheButtonsDo) {
  // Each key against its button, from the same start; no two commands give
  // the same result, so a key wired to a neighbouring button shows.
  struct Case {
    Qt::KeyboardModifiers mods;
    Qt::Key key;
    const char* button;
    const char* focus;
  };
  const Case cases[] = {
      {Qt::ControlModifier, Qt::Key_1, "SpButPlus", "EditOp1"},
      {Qt::ControlModifier, Qt::Key_2, "SpButMinus", "EditOp2"},
      {Qt::ControlModifier, Qt::Key_3, "SpButMult", "EditRes"},
      {Qt::ControlModifier, Qt::Key_4, "SpButDiv", "EditOp1"},
      {Qt::ControlModifier, Qt::Key_5, "SpButFunc", "EditOp1"},
      {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_P, "SpButPi", "EditScale"},
      {Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_E, "SpButE", "EditScale"},
  };
  form->CbBoxSelFunc->setCurrentIndex(1);  // Корень (Op1)
  const auto state = [this] {
    return Text("EditRes") + " | " + Text("EditXB") + " | " + Text("EditXE");
  };
  const auto reset = [this] {
    SetText("EditOp1", "6");
    SetText("EditOp2", "3");
    SetText("EditRes", "");
    SetText("EditScale", "2");
    SetText("EditXE", "1");
  };
  std::set<std::string> results;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    reset();
    Click(c.button);
    const std::string byButton = state();
    reset();
    Ctl<QWidget>(c.focus)->setFocus();
    Key(c.key, c.mods);
    EXPECT_EQ(state(), byButton);
    EXPECT_TRUE(results.insert(byButton).second) << byButton;
  }
}

TEST_F(WindowKeyboard, KeysOfTheJournalCommandAndTheGraphSaves) {
  PickFunction(10);
  Click("SpButCalcDTF");
  // Ctrl+J: "Сохранить журнал в файл" asks for a name, "Очистить журнал"
  // clears it.
  form->EditXB->setFocus();
  form->CBoxReportCmd->setCurrentIndex(1);
  dialogs.saveAnswers.push_back(std::nullopt);
  Key(Qt::Key_J, Qt::ControlModifier);
  EXPECT_EQ(TakeBoxes().size(), 1u);
  form->CBoxReportCmd->setCurrentIndex(0);
  Key(Qt::Key_J, Qt::ControlModifier);
  EXPECT_TRUE(form->MemoReport->IsEmpty());

  // Each graph saved by its key is the file its button saves, and the three
  // differ.
  Click("SpButCalcDTF");
  QTemporaryDir dir;
  const auto read = [](const QString& name) {
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  };
  const std::pair<Qt::Key, const char*> saves[] = {{Qt::Key_F5, "SpButSavePolinomGraphic"},
                                                   {Qt::Key_F6, "SpButSaveGraphIntegtal"},
                                                   {Qt::Key_F7, "SpButSaveAbsErrorGraphic"}};
  std::set<QByteArray> images;
  for (const auto& [key, button] : saves) {
    SCOPED_TRACE(button);
    const QString byKey = dir.filePath(QStringLiteral("key.jpg"));
    const QString byButton = dir.filePath(QStringLiteral("button.jpg"));
    dialogs.saveAnswers.push_back(byKey.toStdString());
    Key(key);
    dialogs.saveAnswers.push_back(byButton.toStdString());
    Click(button);
    EXPECT_EQ(TakeBoxes().size(), 2u);
    const QByteArray image = read(byKey);
    EXPECT_FALSE(image.isEmpty());
    EXPECT_EQ(image, read(byButton));
    EXPECT_TRUE(images.insert(image).second);
  }
}

// --- undo in the journal ---

TEST_F(WindowKeyboard, ARunAndTheJournalCommandAreEachOneStepToUndo) {
  form->MemoReport->setFocus();
  QTest::keyClicks(form->MemoReport, "my note");
  const QString note = form->MemoReport->toPlainText();
  PickFunction(10);
  Key(Qt::Key_F9);
  const QString first = form->MemoReport->toPlainText();
  PickFunction(0);
  Key(Qt::Key_F9);
  const QString second = form->MemoReport->toPlainText();
  ASSERT_NE(first, second);
  form->MemoReport->setFocus();
  Key(Qt::Key_J, Qt::ControlModifier);  // clears the journal
  EXPECT_TRUE(form->MemoReport->IsEmpty());
  // Select all and type: the journal gone, but for one Ctrl+Z.
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(form->MemoReport->toPlainText(), second);
  Key(Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(form->MemoReport, "q");
  EXPECT_EQ(form->MemoReport->toPlainText(), "q");
  for (const QString& back : {second, first, note}) {
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form->MemoReport->toPlainText(), back);
  }
  for (const QString& again : {first, second}) {
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(form->MemoReport->toPlainText(), again);
  }
}

}  // namespace
