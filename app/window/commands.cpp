// The window's commands from the keyboard. The speed buttons never take the
// focus, so each of their commands is also a menu item with a key of its
// own, calling the button's handler: the run (F9, and Enter in "Число
// точек"), the value setter's π and e, the calculator, the journal command
// and the three graph saves. The keys are function keys and Ctrl chords that
// no edit, list or box of the window uses itself.
#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "unit1.h"

namespace fa::window {

namespace {
QAction* AddCommand(QMenu* menu, QAction* before, const char* name, const char* text,
                    const QKeySequence& keys) {
  auto* action = new QAction(QString::fromUtf8(text), menu);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(keys);
  menu->insertAction(before, action);
  return action;
}

QMenu* AddMenu(QMenuBar* bar, const char* name, const char* title) {
  QMenu* menu = bar->addMenu(QString::fromUtf8(title));
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}
}  // namespace

void TForm1::CreateCommands() {
  auto on = [this](QAction* action, void (TForm1::*handler)()) {
    connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };

  // The run, first in "Анализ".
  Calculate1 = AddCommand(N7, Convergence1, "Calculate1", "Вычислить", QKeySequence(Qt::Key_F9));
  on(Calculate1, &TForm1::SpButCalcDTFClick);
  connect(EditNumP, &QLineEdit::returnPressed, this, [this] { SpButCalcDTFClick(); });

  N8 = AddMenu(MainMenu1, "N8", "Задатчик");
  MultPi1 = AddCommand(N8, nullptr, "MultPi1", "Умножить на ПИ",
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
  MultE1 = AddCommand(N8, nullptr, "MultE1", "Умножить на Е",
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
  on(MultPi1, &TForm1::SpButPiClick);
  on(MultE1, &TForm1::SpButEClick);

  N9 = AddMenu(MainMenu1, "N9", "Калькулятор");
  Plus1 = AddCommand(N9, nullptr, "Plus1", "Итог = Op1 + Op2", QKeySequence(Qt::CTRL | Qt::Key_1));
  Minus1 =
      AddCommand(N9, nullptr, "Minus1", "Итог = Op1 - Op2", QKeySequence(Qt::CTRL | Qt::Key_2));
  Mult1 = AddCommand(N9, nullptr, "Mult1", "Итог = Op1 * Op2", QKeySequence(Qt::CTRL | Qt::Key_3));
  Div1 = AddCommand(N9, nullptr, "Div1", "Итог = Op1 / Op2", QKeySequence(Qt::CTRL | Qt::Key_4));
  Func1 = AddCommand(N9, nullptr, "Func1", "Итог = Вычислить функцию",
                     QKeySequence(Qt::CTRL | Qt::Key_5));
  on(Plus1, &TForm1::SpButPlusClick);
  on(Minus1, &TForm1::SpButMinusClick);
  on(Mult1, &TForm1::SpButMultClick);
  on(Div1, &TForm1::SpButDivClick);
  on(Func1, &TForm1::SpButFuncClick);

  N10 = AddMenu(MainMenu1, "N10", "Журнал");
  RunReportFunc1 = AddCommand(N10, nullptr, "RunReportFunc1", "Выполнить выбранную функцию журнала",
                              QKeySequence(Qt::CTRL | Qt::Key_J));
  on(RunReportFunc1, &TForm1::SpButRunReportFuncClick);

  N11 = AddMenu(MainMenu1, "N11", "Графики");
  SavePolinomGraphic1 = AddCommand(N11, nullptr, "SavePolinomGraphic1",
                                   "Сохранить график P(X) в файл...", QKeySequence(Qt::Key_F5));
  SaveGraphIntegtal1 =
      AddCommand(N11, nullptr, "SaveGraphIntegtal1", "Сохранить график аппроксимации в файл...",
                 QKeySequence(Qt::Key_F6));
  SaveAbsErrorGraphic1 =
      AddCommand(N11, nullptr, "SaveAbsErrorGraphic1", "Сохранить график AbsError в файл...",
                 QKeySequence(Qt::Key_F7));
  on(SavePolinomGraphic1, &TForm1::SpButSavePolinomGraphicClick);
  on(SaveGraphIntegtal1, &TForm1::SpButSaveGraphIntegtalClick);
  on(SaveAbsErrorGraphic1, &TForm1::SpButSaveAbsErrorGraphicClick);

  Help1 = AddMenu(MainMenu1, "Help1", "Справка");
  Guide1 = AddCommand(Help1, nullptr, "Guide1", "Руководство", QKeySequence(Qt::Key_F1));
  About1 = AddCommand(Help1, nullptr, "About1", "О программе", QKeySequence());
  on(Guide1, &TForm1::Guide1Click);
  on(About1, &TForm1::About1Click);
}

}  // namespace fa::window
