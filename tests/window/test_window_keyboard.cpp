// The window driven from the keyboard alone: the order of the Tab key, moving
// into the function list without choosing from it, and the menu by F10 and Alt.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

#include "core/appstate.h"
#include "core/run.h"
#include "window_fixture.h"

using namespace fa::base;
using namespace fa::core;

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

}  // namespace
