// The main window driven as a user drives it: its controls as shipped, picking
// a function, running, placing multiples of pi and e, the calculator, the
// journal commands and failures that reach a handler.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include "core/appstate.h"
#include "qtedit.h"
#include "graph/graphxy.h"
#include "window_fixture.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::core;
using namespace fa::window;

namespace {

// One expected control. The parent is given by object name, and left and top count from that
// parent's corner, not from the window's.
struct ControlRow {
  const char* name;
  const char* className;
  const char* parent;
  int left, top, width, height;  // width -1: sized to its text
  const char* text;              // text, caption or current item; nullptr: not checked
  const char* hint;              // tooltip; nullptr: none expected
};

// Numbers are written with a comma, the separator in use when the fixture builds the window.
// Leading, trailing and doubled spaces belong to the texts, since they are compared exactly.
const ControlRow kControls[] = {
    {"PageControl1", "QTabWidget", "ClientArea", 305, 4, 592, 634, nullptr, nullptr},
    {"Panel2", "QFrame", "ClientArea", 5, 169, 292, 121, nullptr, nullptr},
    {"Panel6", "QFrame", "ClientArea", 8, 293, 289, 169, nullptr, nullptr},
    {"Panel4", "QFrame", "ClientArea", 9, 465, 288, 144, nullptr, nullptr},
    {"Panel3", "QFrame", "ClientArea", 0, 8, 297, 158, nullptr, nullptr},
    {"Panel1", "QFrame", "TabSheet1", 0, 0, 577, 601, nullptr, nullptr},
    {"Label5", "QLabel", "Panel1", 8, 38, -1, -1, "Журнал операций", nullptr},
    {"CBoxReportCmd", "QComboBox", "Panel1", 7, 11, 257, 21, "Очистить журнал", nullptr},
    {"SpButRunReportFunc", "QToolButton", "Panel1", 276, 10, 24, 24, nullptr,
     "Выполнить выбранную функцию журнала"},
    {"MemoReport", "fa::window::TJournalView", "Panel1", 8, 58, 561, 535, "", nullptr},
    {"Label20", "QLabel", "TabSheet2", 7, 3, 498, 45,
     "График полинома, а также графики интеграла и абсолютной ошибки между точным и "
     "квадратурным способом вычисления интегралов представлены на этой и последующих вкладках. "
     "Графики автомасштабируются. Детали смотрим с помощью Click на поле графика.",
     nullptr},
    {"SpButSavePolinomGraphic", "QToolButton", "TabSheet2", 513, 16, 24, 22, nullptr,
     "Сохранить график P(X) в файл как *.jpg"},
    {"PanelP", "QFrame", "TabSheet2", 0, 56, 577, 545, nullptr, nullptr},
    {"Label18", "QLabel", "TabSheet3", 8, 4, 481, 43,
     "Совместный график табличной функции на базе полинома F(X) и ее аппроксимации рядом Фурье "
     "( DTF ).  Детали смотрим с помощью Click на поле графика. Расшифровка деталей идет по "
     "графику аппроксимации.",
     nullptr},
    {"SpButSaveGraphIntegtal", "QToolButton", "TabSheet3", 528, 16, 24, 22, nullptr,
     "Сохранить график в файл как *.jpg"},
    {"PanelI", "QFrame", "TabSheet3", 0, 56, 577, 545, nullptr, nullptr},
    {"Label19", "QLabel", "TabSheet4", 4, 4, -1, -1,
     "AbsError(X) = F(X) [квадратурой] -  F(X) [точное]", nullptr},
    {"Label21", "QLabel", "TabSheet4", 4, 20, 493, 33,
     "При значениях X соответствующих первым четырем точкам  табличного представления  P(X) "
     "алгоритм автоматически использует упрощенные квадратуры, что приводит к пикам ошибки. ",
     nullptr},
    {"SpButSaveAbsErrorGraphic", "QToolButton", "TabSheet4", 508, 16, 24, 22, nullptr,
     "Сохранить график AbsError в файл как *.jpg"},
    {"PanelD", "QFrame", "TabSheet4", 0, 56, 577, 545, nullptr, nullptr},
    {"Label1", "QLabel", "Panel3", 8, 8, -1, -1, "Выбор  порождающей функции", nullptr},
    {"LBoxSelFunc", "QListWidget", "Panel3", 8, 24, 281, 81, nullptr, nullptr},
    {"Label2", "QLabel", "Panel3", 8, 112, -1, -1, "Выбранная порождающая функция", nullptr},
    {"EditSelectFunc", "QLineEdit", "Panel3", 8, 128, 281, 21, "", nullptr},
    {"Label4", "QLabel", "Panel2", 12, 4, -1, -1, "Начальное значение Xb ", nullptr},
    {"EditXB", "QLineEdit", "Panel2", 15, 22, 130, 21, "-3,14159265358979", nullptr},
    {"Label7", "QLabel", "Panel2", 157, 5, -1, -1, "Конечное значение Xe", nullptr},
    {"EditXE", "QLineEdit", "Panel2", 157, 22, 130, 21, "3,14159265358979", nullptr},
    {"Label6", "QLabel", "Panel2", 20, 44, -1, -1, "Параметр Parm", nullptr},
    {"EditParm", "QLineEdit", "Panel2", 15, 62, 130, 21, "1", nullptr},
    {"Label10", "QLabel", "Panel2", 155, 46, -1, -1, "Задатчик значений ", nullptr},
    {"EditScale", "QLineEdit", "Panel2", 155, 62, 65, 21, "1", "Множитель для Pi или  E"},
    {"SpButPi", "QToolButton", "Panel2", 226, 62, 24, 24, nullptr, "Умножить на ПИ "},
    {"SpButE", "QToolButton", "Panel2", 257, 61, 24, 24, nullptr, "Умножить на Е "},
    {"CbBoxXbXeX", "QComboBox", "Panel2", 153, 92, 129, 21, " Поместить в  Xe", nullptr},
    {"Label26", "QLabel", "Panel6", 16, 8, -1, -1, "Управление аппроксимацией", nullptr},
    {"Label8", "QLabel", "Panel6", 18, 30, -1, -1, "Число точек ", nullptr},
    {"EditNumP", "QLineEdit", "Panel6", 92, 26, 46, 21, "257", nullptr},
    {"SpButCalcDTF", "QToolButton", "Panel6", 244, 26, 24, 24, nullptr,
     "Вычислить DTF в области Xb до Xe "},
    {"CheckBoxOutDeg", "QCheckBox", "Panel6", 16, 50, 153, 17, "Вывод фазы в градусах", nullptr},
    {"Label12", "QLabel", "Panel6", 16, 71, -1, -1, "Метод вычисления интегралов DTF", nullptr},
    {"CmbBoxDTFMhet", "QComboBox", "Panel6", 16, 88, 208, 21, "Метод трапеций", nullptr},
    {"Label22", "QLabel", "Panel6", 16, 120, -1, -1, "Вид DTF-отчета", nullptr},
    {"ComboBoxReportStyle", "QComboBox", "Panel6", 16, 136, 105, 21, "Абс. ошибки", nullptr},
    {"Label25", "QLabel", "Panel6", 128, 118, -1, -1, "Вид DTF-коэфф.", nullptr},
    {"ComboBoxDTFCoeffStyle", "QComboBox", "Panel6", 128, 136, 97, 21, "Cn, Pn", nullptr},
    {"Label17", "QLabel", "Panel4", 8, 8, -1, -1, "Минимальный калькулятор", nullptr},
    {"Label3", "QLabel", "Panel4", 9, 33, -1, -1, "Op1", nullptr},
    {"EditOp1", "QLineEdit", "Panel4", 42, 29, 154, 21, "0", nullptr},
    {"Label9", "QLabel", "Panel4", 10, 59, -1, -1, "Op2", nullptr},
    {"EditOp2", "QLineEdit", "Panel4", 42, 56, 155, 21, "1", nullptr},
    {"Label16", "QLabel", "Panel4", 10, 86, -1, -1, "Итог", nullptr},
    {"EditRes", "QLineEdit", "Panel4", 41, 82, 155, 21, "", nullptr},
    {"SpButPlus", "QToolButton", "Panel4", 215, 30, 24, 24, nullptr, "Итог = Op1 + Op2"},
    {"SpButMinus", "QToolButton", "Panel4", 247, 30, 24, 24, nullptr, "Итог = Op1 - Op2"},
    {"SpButMult", "QToolButton", "Panel4", 215, 62, 24, 24, nullptr, "Итог = Op1 * Op2"},
    {"SpButDiv", "QToolButton", "Panel4", 247, 62, 24, 24, nullptr, "Итог = Op1 / Op2"},
    {"SpButFunc", "QToolButton", "Panel4", 41, 111, 24, 24, nullptr, "Итог = Вычислить функцию "},
    {"CbBoxSelFunc", "QComboBox", "Panel4", 75, 113, 198, 21, " Квадрат (Op1)", nullptr},
};

// Gives the text a user sees, whichever property holds it. Panels, lists and tab widgets fall
// through to an empty string, so their rows can't check a text that way and carry nullptr.
QString ShownText(QWidget* w) {
  if (auto* e = qobject_cast<QLineEdit*>(w)) return e->text();
  if (auto* c = qobject_cast<QComboBox*>(w)) return c->currentText();
  if (auto* l = qobject_cast<QLabel*>(w)) return l->text();
  if (auto* m = qobject_cast<TJournalView*>(w)) return m->toPlainText();
  if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->text();
  return {};
}

// Types text, character by character, as key presses (any alphabet).
void TypeText(QWidget* w, const QString& text) {
  // Each character travels as the text of an unknown key, so Cyrillic letters, which have no
  // Latin-1 key to map to, still reach the edit.
  for (QChar c : text)
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Returning the whole list lets one comparison check the number, order and wording of the items.
std::vector<std::string> Items(QComboBox* cb) {
  std::vector<std::string> v;
  for (int i = 0; i < cb->count(); ++i) v.push_back(cb->itemText(i).toStdString());
  return v;
}

}  // namespace

using WindowControls = WindowTest;

// Walks the table and finds each control by object name, so renaming a control breaks this test
// even if the window looks the same.
TEST_F(WindowControls, ShippedControlsHaveTheirNamesPlacesAndTexts) {
  for (const auto& row : kControls) {
    SCOPED_TRACE(row.name);
    auto* w = form->findChild<QWidget*>(QString::fromLatin1(row.name));
    // A missing control ends the test here, since every later check uses the pointer. The trace
    // above names the row that failed.
    ASSERT_NE(w, nullptr);
    // inherits compares meta-object names, which include the namespace, and also accepts a class
    // derived from the named one.
    EXPECT_TRUE(w->inherits(row.className)) << w->metaObject()->className();
    ASSERT_NE(w->parentWidget(), nullptr);
    EXPECT_EQ(w->parentWidget()->objectName().toStdString(), row.parent);
    EXPECT_EQ(w->pos(), QPoint(row.left, row.top));
    if (row.width >= 0) {
      EXPECT_EQ(w->size(), QSize(row.width, row.height));
    }
    // nullptr skips the check, while an empty string demands an empty control, as for EditRes and
    // the journal.
    if (row.text) {
      EXPECT_EQ(ShownText(w).toStdString(), row.text);
    }
    // A row without a hint still checks something: the tooltip must be empty.
    EXPECT_EQ(w->toolTip().toStdString(), row.hint ? row.hint : "");
    if (auto* cb = qobject_cast<QComboBox*>(w)) {
      // Editable boxes matter beyond their looks: typed text can leave a box with no current item,
      // and the handlers have to cope with that index of -1.
      EXPECT_TRUE(cb->isEditable());
    }
    if (auto* b = qobject_cast<QToolButton*>(w)) {
      EXPECT_FALSE(b->icon().isNull());
    }
    // A label's text is not cut: it gets the room its font needs.
    if (auto* l = qobject_cast<QLabel*>(w); l && row.width < 0) {
      EXPECT_GE(l->width(), l->fontMetrics().horizontalAdvance(l->text()));
    }
  }
}

TEST_F(WindowControls, WindowListsMenuAndJournalAsShipped) {
  // rfind with position 0 can match only at the start, so a result of 0 means the title begins
  // with this text. What follows it is left open.
  EXPECT_EQ(form->windowTitle().toStdString().rfind(
                "  Аппроксимация рядами Фурье табличных функций, созданных с помощью unit MATH. "
                "Ver.3.3. ",
                0),
            0u);
  EXPECT_FALSE(form->windowIcon().isNull());
  EXPECT_EQ(form->font().family().toStdString(), "MS Sans Serif");
  EXPECT_EQ(form->font().pointSize(), 8);
  // This label has a size of its own, one point above the window font checked before it.
  EXPECT_EQ(form->Label19->font().pointSize(), 9);

  auto* tabs = Ctl<QTabWidget>("PageControl1");
  ASSERT_EQ(tabs->count(), 4);
  const char* captions[] = {"Журнал операций", "График полинома", "Полином и аппроксимация DTF",
                            "График абс. ошибки"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(tabs->tabText(i).toStdString(), captions[i]);
  EXPECT_EQ(tabs->currentWidget()->objectName().toStdString(), "TabSheet1");

  // The function list: thirty entries, nothing picked.
  auto* list = Ctl<QListWidget>("LBoxSelFunc");
  ASSERT_EQ(list->count(), 30);
  EXPECT_EQ(list->item(0)->text().toStdString(), "  0 : Квадрат(X)");
  EXPECT_EQ(list->item(10)->text().toStdString(), " 10 : Sin(X)");
  EXPECT_EQ(list->item(29)->text().toStdString(), " 29 : ArcSecH(X)");
  // Qt keeps the current row and the selection apart, so both are checked, together with the index
  // the program itself works with.
  EXPECT_EQ(list->currentRow(), -1);
  EXPECT_TRUE(list->selectedItems().isEmpty());
  EXPECT_EQ(form->State().SelFuncIndex, -1);

  EXPECT_EQ(Items(Ctl<QComboBox>("CBoxReportCmd")),
            (std::vector<std::string>{"Очистить журнал", "Сохранить журнал в файл"}));
  EXPECT_EQ(Items(Ctl<QComboBox>("CbBoxXbXeX")),
            (std::vector<std::string>{" Поместить в  Xe", " Поместить в  Xb"}));
  EXPECT_EQ(Items(Ctl<QComboBox>("CmbBoxDTFMhet")),
            (std::vector<std::string>{"Метод трапеций", "Симпсон M и Симпсон"}));
  EXPECT_EQ(Items(Ctl<QComboBox>("ComboBoxReportStyle")),
            (std::vector<std::string>{"DTF- суммы", "Абс. ошибки"}));
  EXPECT_EQ(Items(Ctl<QComboBox>("ComboBoxDTFCoeffStyle")),
            (std::vector<std::string>{"Cn, Pn", "An, Bn"}));
  auto* funcs = Ctl<QComboBox>("CbBoxSelFunc");
  ASSERT_EQ(funcs->count(), 30);
  // Spacing around the names differs from item to item and is part of the expected text.
  EXPECT_EQ(funcs->itemText(1).toStdString(), " Корень (Op1) ");
  EXPECT_EQ(funcs->itemText(8).toStdString(), " DegToRad  (Op1) ");
  EXPECT_EQ(funcs->itemText(11).toStdString(), "  ArcSin (Op1)");
  // The popup shows twelve of the thirty functions at a time and scrolls for the rest.
  EXPECT_EQ(funcs->maxVisibleItems(), 12);
  EXPECT_FALSE(Ctl<QCheckBox>("CheckBoxOutDeg")->isChecked());

  // Menu "Файлы": the two spectral exports, the CSV tables (disabled until a
  // run computes coefficients), the report and its printing (disabled until
  // a run), a separator, the two setup commands, a separator, the exit.
  auto* menu = form->findChild<QMenu*>("N1");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->title().toStdString(), "Файлы");
  // The list includes separators, so ten entries are eight commands and two separators, and the
  // indexes below count both kinds.
  const auto actions = menu->actions();
  ASSERT_EQ(actions.size(), 10);
  EXPECT_EQ(actions[0]->objectName().toStdString(), "Harvex1");
  EXPECT_EQ(actions[0]->text().toStdString(), "Экспорт спектра по формату системы Harvex");
  EXPECT_EQ(actions[1]->objectName().toStdString(), "Lumivar1");
  EXPECT_EQ(actions[1]->text().toStdString(), "Экспорт спектра по формату классов Lumivar");
  EXPECT_EQ(actions[2]->objectName().toStdString(), "ExportCsv1");
  EXPECT_EQ(actions[2]->text().toStdString(), "Экспорт таблиц (CSV)...");
  // Disabled because a fresh window has no results yet to export.
  EXPECT_FALSE(actions[2]->isEnabled());
  EXPECT_EQ(actions[3]->objectName().toStdString(), "Report1");
  EXPECT_EQ(actions[3]->text().toStdString(), "Отчёт (PDF)...");
  EXPECT_FALSE(actions[3]->isEnabled());
  EXPECT_EQ(actions[4]->objectName().toStdString(), "Print1");
  EXPECT_EQ(actions[4]->text().toStdString(), "Печать...");
  EXPECT_FALSE(actions[4]->isEnabled());
  EXPECT_TRUE(actions[5]->isSeparator());
  EXPECT_EQ(actions[5]->objectName().toStdString(), "N12");
  EXPECT_EQ(actions[6]->objectName().toStdString(), "OpenSetup1");
  EXPECT_EQ(actions[6]->text().toStdString(), "Открыть задание...");
  EXPECT_EQ(actions[7]->objectName().toStdString(), "SaveSetup1");
  EXPECT_EQ(actions[7]->text().toStdString(), "Сохранить задание...");
  EXPECT_TRUE(actions[8]->isSeparator());
  EXPECT_EQ(actions[8]->objectName().toStdString(), "N2");
  EXPECT_EQ(actions[9]->objectName().toStdString(), "N3");
  EXPECT_EQ(actions[9]->text().toStdString(), "Выход");

  // The journal: fixed pitch, both scroll bars (lines are never wrapped;
  // editing is tested with the view itself).
  auto* memo = Ctl<TJournalView>("MemoReport");
  // QFontInfo describes the font the system really supplied, whereas font() only tells what was
  // asked for. A substitute with varying widths would break the columns of the tables.
  EXPECT_TRUE(QFontInfo(memo->font()).fixedPitch());
  EXPECT_EQ(memo->font().pointSize(), 8);
  EXPECT_EQ(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

  // The graph panels stand on their tabs.
  ASSERT_NE(form->GraphP(), nullptr);
  EXPECT_EQ(form->GraphP()->GetTitle(), kGraphPTitle);
  EXPECT_EQ(form->GraphD()->GetYFormat(), "%18.17f");
}

// Follows the real focus chain from EditXB and compares each stop with the list. The list is not
// in screen order: EditXE leads to CbBoxXbXeX and only then to EditScale.
TEST_F(WindowControls, TabKeyVisitsTheEditsInTheirOrder) {
  const char* order[] = {"EditXB",
                         "EditXE",
                         "CbBoxXbXeX",
                         "EditScale",
                         "EditParm",
                         "EditNumP",
                         "CmbBoxDTFMhet",
                         "CheckBoxOutDeg",
                         "ComboBoxReportStyle",
                         "ComboBoxDTFCoeffStyle",
                         "EditOp1",
                         "EditOp2",
                         "EditRes",
                         "CbBoxSelFunc",
                         "LBoxSelFunc",
                         "EditSelectFunc"};
  QWidget* w = Ctl<QWidget>(order[0]);
  for (std::size_t i = 1; i < std::size(order); ++i) {
    // The chain links all widgets of the window, including labels and panels, so those that do not
    // take the Tab key are passed over first.
    QWidget* next = w->nextInFocusChain();
    // Skip the inner parts of a control (the line edit of a combo box).
    while (next && (next->focusPolicy() & Qt::TabFocus) == 0) next = next->nextInFocusChain();
    // The line edit inside an editable combo box has the box as its parent. It is skipped only
    // when that box is the control just visited, so a different combo box still counts as a stop.
    while (next && next->parentWidget() && qobject_cast<QComboBox*>(next->parentWidget()) &&
           next->parentWidget() == w)
      next = next->nextInFocusChain();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->objectName().toStdString(), order[i]) << "after " << order[i - 1];
    // Goes on from the widget actually reached, not the expected one, so the following comparisons
    // still describe the real chain.
    w = next;
  }
}

TEST_F(WindowControls, ShippedIntervalUsesTheSeparatorInUse) {
  // A user whose settings use a point runs the shipped values at once.
  form.reset();
  // The separator has to change before the new window is built, because the interval texts are
  // formed during construction. The old window is gone by then, so none is left with comma texts.
  SetDecimalSeparator('.');
  form = std::make_unique<TForm1>(dialogs);
  EXPECT_EQ(Text("EditXB"), "-3.14159265358979");
  EXPECT_EQ(Text("EditXE"), "3.14159265358979");
  PickFunction(10);
  Click("SpButCalcDTF");
  // The full 600 lines of a default run show that both ends of the interval were read back with
  // the point.
  EXPECT_EQ(JournalLines().size(), 600u);
}

// A window built on dialogs of its own shows there every box and file dialog
// of its handlers: the number entry, the error policy, the calculator, a
// graph save and the table command, whose box comes from its worker thread.
TEST_F(WindowControls, HandlersShowTheirBoxesThroughTheWindowsDialogs) {
  // The fixture's window is bound to the fixture's dialogs, so it is replaced by one built on a
  // separate set.
  form.reset();
  ScriptedDialogs own;
  // Answers are queued before the window is used: nullopt stands for a cancelled save dialog, and
  // the path for a file chosen in the open dialog, one that cannot be read.
  own.saveAnswers.push_back(std::nullopt);
  own.openAnswers.push_back("/nonexistent-dir/t.txt");
  form = std::make_unique<TForm1>(own);
  SetText("EditScale", "abc");
  Click("SpButPi");
  // This text is readable, but 1E4932 times e is about 2.7E4932, above the extended maximum of
  // about 1.19E4932. The failure thus comes from the multiplication, not from reading the number.
  SetText("EditScale", "1E4932");
  Click("SpButE");
  // Dividing 1 by 0 is reported by the calculator with its own information box, not by the general
  // error box.
  SetText("EditOp1", "1");
  SetText("EditOp2", "0");
  Click("SpButDiv");
  Click("SpButSavePolinomGraphic");
  form->N6->trigger();
  // The window goes before the log is read and before own leaves scope. The form belongs to the
  // fixture and would otherwise outlive the dialogs it refers to.
  form.reset();
  // The entries stand in the order of the clicks. The cancelled save adds just its dialog, while
  // the chosen file adds both the open dialog and the error after it.
  EXPECT_EQ(own.log,
            (std::vector<TShownBox>{Plain("НЕ МОГУ ПРЕОБРАЗОВАТЬ В ЦИФРУ"),
                                    Error("Floating point overflow"),
                                    Info("Ошибка вычисления при делении"),
                                    {TShownBox::Kind::SaveDialog, "Graphics files (*.jpg)|*.JPG"},
                                    {TShownBox::Kind::OpenDialog, kTableFileFilter},
                                    Error("Не удалось прочитать файл /nonexistent-dir/t.txt")}));
  // Each queued answer was used up, so both file dialogs really opened.
  EXPECT_TRUE(own.saveAnswers.empty() && own.openAnswers.empty());
  // Nothing reached the fixture's dialogs, which shows that no handler went round the ones given
  // to the window.
  EXPECT_TRUE(TakeBoxes().empty());
}

// --- function choice and the run ---

using WindowRun = WindowTest;

TEST_F(WindowRun, RunBeforePickingAFunctionEmptiesTheJournalAndSaysSo) {
  // Old text is put in first, since an already empty journal could not show that the refused run
  // clears it.
  form->MemoReport->setPlainText("старый текст");
  Click("SpButCalcDTF");
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Info("Вначале выберите порождающую функцию ... ")});
  EXPECT_TRUE(form->MemoReport->toPlainText().isEmpty());
}

// Picks two functions in turn, so the second has to replace both the shown text and the stored
// index of the first.
TEST_F(WindowRun, PickingAFunctionShowsItsTextAndSelectsIt) {
  PickFunction(10);
  EXPECT_EQ(Text("EditSelectFunc"), " 10 : Sin(X)");
  EXPECT_EQ(form->State().SelFuncIndex, 10);
  PickFunction(2);
  EXPECT_EQ(Text("EditSelectFunc"), "  2 : Power(X, Parm)");
  EXPECT_EQ(form->State().SelFuncIndex, 2);
  EXPECT_TRUE(form->MemoReport->toPlainText().isEmpty());  // no run started
}

TEST_F(WindowRun, DefaultRunOfSinFillsTheJournalWithTheThreeTables) {
  PickFunction(10);
  Click("SpButCalcDTF");
  const auto lines = JournalLines();
  // 5 + 257 lines of the function table, 5 + 65 of the coefficients,
  // 5 + 257 + 6 of the approximation and its statistics.
  ASSERT_EQ(lines.size(), 600u);
  EXPECT_EQ(lines[0], "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ ===");
  EXPECT_EQ(lines[5].rfind("  0   ", 0), 0u);
  // The digits end in 00 because X comes from the fourteen decimals in the edit. Pi at full
  // precision would print 32 there.
  EXPECT_NE(lines[5].find("-3,1415926535897900"), std::string::npos);
  EXPECT_EQ(lines[262], "");
  EXPECT_EQ(lines[263], "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ===");
  EXPECT_EQ(lines[265], "    Столбцы: n, Cn, Pn");
  EXPECT_EQ(lines[333], "=== ТАБЛИЦА АППРОКСИМАЦИИ РЯДОМ ФУРЬЕ ===");
  EXPECT_EQ(lines[599].rfind("Прив.относит.ошибка   = ", 0), 0u);
  // The text ends with the line break of its last line.
  EXPECT_TRUE(form->MemoReport->toPlainText().endsWith('\n'));
  // The three graphs were drawn.
  EXPECT_EQ(form->GraphP()->GetPoints().size(), 257u);
  EXPECT_EQ(form->GraphD()->GetPoints().size(), 257u);
}

// Runs the same function under each extension and checks heading, number of harmonics and journal
// length, with the periodic case last so that choosing it is a real change back.
TEST_F(WindowRun, ExtensionMenuChoosesTheSeriesOfTheNextRun) {
  // "Анализ" -> "Продолжение функции": three exclusive radio items, the
  // periodic series checked as shipped.
  ASSERT_NE(form->Extension1, nullptr);
  EXPECT_EQ(form->Extension1->title().toStdString(), "Продолжение функции");
  const QList<QAction*> items = form->Extension1->actions();
  ASSERT_EQ(items.size(), 3);
  const char* texts[] = {"Периодическое (полный ряд)", "Чётное (ряд по косинусам)",
                         "Нечётное (ряд по синусам)"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(items[i]->text().toStdString(), texts[i]);
    EXPECT_TRUE(items[i]->isCheckable());
    // Only the first item, the periodic one, may be checked in a fresh window.
    EXPECT_EQ(items[i]->isChecked(), i == 0);
  }
  PickFunction(10);
  // With 257 points the even and odd series have 128 harmonics, and the periodic series 64.
  const struct {
    QAction* item;
    const char* heading;
    std::int32_t nharm;
  } cases[] = {
      {form->ExtEven1,
       "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ, ПРОДОЛЖЕНИЕ: чётное (ряд по косинусам) ===", 128},
      {form->ExtOdd1,
       "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ, ПРОДОЛЖЕНИЕ: нечётное (ряд по синусам) ===", 128},
      {form->ExtPeriodic1, "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ ===", 64},
  };
  for (const auto& c : cases) {
    // Triggering the item only makes the choice; the journal is read after the click that runs the
    // calculation.
    c.item->trigger();
    // The three flags are added as 0 or 1, so a sum of 1 means exactly one item is checked.
    EXPECT_EQ(
        form->ExtEven1->isChecked() + form->ExtOdd1->isChecked() + form->ExtPeriodic1->isChecked(),
        1);
    Click("SpButCalcDTF");
    const auto lines = JournalLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.heading);
    EXPECT_EQ(form->State().Dtf->NHarm, c.nharm);
    // The coefficient table has a row for harmonic 0 as well, hence the + 1. For 64 harmonics the
    // sum is 262 + 5 + 64 + 1 + 268 = 600, and for 128 it is 664.
    EXPECT_EQ(lines.size(), 262u + 5u + static_cast<std::size_t>(c.nharm) + 1u + 268u);
  }
}

// Shows what the journal holds for the sums report, and for boxes whose typed text matches no
// item.
TEST_F(WindowRun, ReportAndCoefficientBoxesSteerTheJournal) {
  PickFunction(10);
  form->ComboBoxReportStyle->setCurrentIndex(0);  // "DTF- суммы"
  Click("SpButCalcDTF");
  auto lines = JournalLines();
  // Harmonics 0 to 64 take five lines each, 325 in all, and the usual three tables are absent.
  ASSERT_EQ(lines.size(), 65u * 5);
  EXPECT_EQ(lines[0].rfind("SSn0=", 0), 0u);

  // Typed text in both boxes: the function table and a coefficient table
  // without its column line.
  QTest::keyClicks(form->ComboBoxReportStyle, "x");
  QTest::keyClicks(form->ComboBoxDTFCoeffStyle, "y");
  // The index of -1 is a precondition of the second run. If typing had left an item selected, the
  // run would produce one of the ordinary reports.
  ASSERT_EQ(form->ComboBoxReportStyle->currentIndex(), -1);
  ASSERT_EQ(form->ComboBoxDTFCoeffStyle->currentIndex(), -1);
  Click("SpButCalcDTF");
  lines = JournalLines();
  // The function table and the coefficient table remain, 262 + 70 = 332 lines, without the 268 of
  // the approximation.
  ASSERT_EQ(lines.size(), 262u + 70u);
  EXPECT_EQ(lines[263], "=== ТАБЛИЦА КОЭФФИЦИЕНТОВ РЯДА ФУРЬЕ ===");
  // The column line is left empty but not dropped, so the rows below keep their positions.
  EXPECT_EQ(lines[265], "");
}

// Two edits are made unreadable at once, and the single box shows that reading ends at the first
// of them.
TEST_F(WindowRun, UnreadableEditStopsTheRunAtThatEdit) {
  PickFunction(10);
  SetText("EditXE", "3.14");  // a point under a comma setting
  SetText("EditParm", "abc");
  Click("SpButCalcDTF");
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Plain("НЕ МОГУ ПРЕОБРАЗОВАТЬ В ЦИФРУ")});
  // The cream background marks the edit that was refused, so the user can tell which one the box
  // is about.
  EXPECT_EQ(EditBackground(form->EditXE), CreamColor());
  EXPECT_NE(EditBackground(form->EditParm), CreamColor());  // never read
  // The edits are read before anything is written, so a refused value leaves no partial table.
  EXPECT_TRUE(JournalLines().empty());
}

TEST_F(WindowRun, FailureInsideTheRunKeepsWhatWasWrittenAndShowsTheErrorBox) {
  // Exp near the top of the extended range: the table is fine, the sums of
  // the quadratures overflow.
  PickFunction(3);
  // Exp(11356) is about 7E4931, still below the extended maximum of about 1.19E4932, so every
  // table value fits. Adding a few such values goes past it.
  SetText("EditXB", "11000");
  SetText("EditXE", "11356");
  Click("SpButCalcDTF");
  auto boxes = TakeBoxes();
  // The function graph limits its range (its own message), then the engine fails.
  ASSERT_EQ(boxes.size(), 2u);
  // Only the kind is checked, because the wording of this message belongs to the graph.
  EXPECT_EQ(boxes[0].kind, TShownBox::Kind::Information);
  EXPECT_EQ(boxes[1], Error("Floating point overflow"));
  const auto lines = JournalLines();
  // At least the whole function table, 5 + 257 lines, has to survive the failure that came after
  // it.
  ASSERT_GE(lines.size(), 262u);
  EXPECT_EQ(lines[0], "=== ТАБЛИЦА ЗНАЧЕНИЙ ПОРОЖДАЮЩЕЙ ФУНКЦИИ ===");
  // The window goes on working.
  PickFunction(10);
  // The shipped interval is put back, so the same 600 lines as in a default run prove that the
  // failure left nothing behind.
  SetText("EditXB", "-3,14159265358979");
  SetText("EditXE", "3,14159265358979");
  Click("SpButCalcDTF");
  EXPECT_EQ(JournalLines().size(), 600u);
}

// --- pi and e ---

struct PlaceCase {
  // One click on a multiple button: the scale as typed, the chosen target, and both interval texts
  // afterwards, so the edit that was not chosen is checked too.
  const char* scale;
  int target;  // item of CbBoxXbXeX
  const char* button;
  const char* xb;  // expected texts afterwards
  const char* xe;
};

using WindowPiE = WindowTest;

TEST_F(WindowPiE, ButtonsPlaceTheMultipleIntoTheChosenEdit) {
  // Results have 15 significant digits: 2 times pi gives 6,28318530717959 and -0,5 times e gives
  // -1,35914091422952. The 1E-20 case shows that a tiny product keeps its exponent and does not
  // turn into 0.
  const PlaceCase cases[] = {
      {"1", 0, "SpButPi", "-3,14159265358979", "3,14159265358979"},
      {"1", 0, "SpButE", "-3,14159265358979", "2,71828182845905"},
      {"2", 1, "SpButPi", "6,28318530717959", "3,14159265358979"},
      {"-0,5", 1, "SpButE", "-1,35914091422952", "3,14159265358979"},
      {"1E-20", 0, "SpButPi", "-3,14159265358979", "3,14159265358979E-20"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " x " + c.scale);
    // Each case starts from the shipped interval, because the case before it has overwritten one
    // of the edits.
    SetText("EditXB", "-3,14159265358979");
    SetText("EditXE", "3,14159265358979");
    SetText("EditScale", c.scale);
    form->CbBoxXbXeX->setCurrentIndex(c.target);
    Click(c.button);
    EXPECT_EQ(Text("EditXB"), c.xb);
    EXPECT_EQ(Text("EditXE"), c.xe);
  }
}

TEST_F(WindowPiE, RefusedScaleTurnsCreamAndChangesNoEdit) {
  SetText("EditScale", "abc");
  // Both buttons read the same scale edit, so both have to refuse it in the same way.
  for (const char* button : {"SpButPi", "SpButE"}) {
    Click(button);
    EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Plain("НЕ МОГУ ПРЕОБРАЗОВАТЬ В ЦИФРУ")});
    EXPECT_EQ(EditBackground(form->EditScale), CreamColor());
    EXPECT_EQ(Text("EditXB"), "-3,14159265358979");
    EXPECT_EQ(Text("EditXE"), "3,14159265358979");
  }
  // The colour stays while the text is edited, and goes with the next good read.
  SetText("EditScale", "2");
  // Setting a new text does not repaint the edit. The colour tells how the last read went, and no
  // read has happened since the refusal.
  EXPECT_EQ(EditBackground(form->EditScale), CreamColor());
  Click("SpButPi");
  EXPECT_NE(EditBackground(form->EditScale), CreamColor());
  EXPECT_EQ(Text("EditXE"), "6,28318530717959");
}

// Typed text leaves the box without a current item, so the product has no target, yet the scale is
// read and checked as before.
TEST_F(WindowPiE, TypingIntoTheTargetBoxDeselectsItAndNothingIsPlaced) {
  auto* cb = form->CbBoxXbXeX;
  // Everything is selected first, so the typed letters replace the item's text and are not added
  // to it.
  cb->lineEdit()->selectAll();
  QTest::keyClicks(cb, "Xq");
  EXPECT_EQ(cb->currentIndex(), -1);
  EXPECT_EQ(cb->currentText().toStdString(), "Xq");
  // The caret stands after both letters, so losing the current item has neither cleared the text
  // nor moved the caret between key presses.
  EXPECT_EQ(cb->lineEdit()->cursorPosition(), 2);
  SetText("EditScale", "2");
  // The scale is valid here. Had the former target still counted, EditXE would now hold
  // 6,28318530717959.
  Click("SpButPi");
  Click("SpButE");
  EXPECT_EQ(Text("EditXB"), "-3,14159265358979");
  EXPECT_EQ(Text("EditXE"), "3,14159265358979");
  // The scale is still read.
  SetText("EditScale", "?");
  // An unreadable scale brings its box even with no target, so the scale is read before the target
  // is looked at.
  Click("SpButPi");
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Plain("НЕ МОГУ ПРЕОБРАЗОВАТЬ В ЦИФРУ")});
  // Typing the text of an item back does not select it; picking it does.
  cb->lineEdit()->selectAll();
  // These are Cyrillic letters, so they go through TypeText and not through keyClicks.
  TypeText(cb, " Поместить в  Xb");
  EXPECT_EQ(cb->currentIndex(), -1);
  cb->setCurrentIndex(1);
  SetText("EditScale", "1");
  Click("SpButPi");
  EXPECT_EQ(Text("EditXB"), "3,14159265358979");
}

TEST_F(WindowPiE, OverflowingMultipleShowsTheErrorBox) {
  SetText("EditScale", "1E4932");
  // 1E4932 can still be read, but times pi it is about 3.14E4932 and no longer fits. The edit
  // keeps its text because the product fails before anything is placed.
  Click("SpButPi");
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Error("Floating point overflow")});
  EXPECT_EQ(Text("EditXE"), "3,14159265358979");
}

// --- calculator ---

using WindowCalc = WindowTest;

TEST_F(WindowCalc, ButtonsComputeFromTheOperandEdits) {
  // The operands are the shipped 0 and 1, so the results are 0 + 1 = 1, 0 - 1 = -1, 0 * 1 = 0 and
  // 0 / 1 = 0.
  const std::pair<const char*, const char*> shipped[] = {
      {"SpButPlus", "1"}, {"SpButMinus", "-1"}, {"SpButMult", "0"}, {"SpButDiv", "0"}};
  for (const auto& [button, result] : shipped) {
    Click(button);
    EXPECT_EQ(Text("EditRes"), result) << button;
  }
  SetText("EditOp1", "2");
  SetText("EditOp2", "10");
  // This function takes both operands, so the result 2 to the power of 10 = 1024 also shows that
  // Op1 is the base and Op2 the exponent.
  form->CbBoxSelFunc->setCurrentIndex(2);  // " Power (Op1, Op2)"
  Click("SpButFunc");
  EXPECT_EQ(Text("EditRes"), "1024");
}

TEST_F(WindowCalc, OverflowingSumEmptiesTheResultBeforeItsMessage) {
  // Each operand fits the extended range alone, but their sum of 2E4932 does not.
  SetText("EditOp1", "1E4932");
  SetText("EditOp2", "1E4932");
  SetText("EditRes", "старое");
  // A start value the edit cannot produce here: if the hook did not run, it would stay and fail
  // the check below.
  std::string resultWhileShown = "?";
  // Runs while the box is being shown, so it catches the result as the user sees it behind the
  // message. A check made only afterwards could not tell whether the edit was emptied before or
  // after.
  dialogs.onShow = [&](const TShownBox&) { resultWhileShown = Text("EditRes"); };
  Click("SpButPlus");
  EXPECT_EQ(TakeBoxes(), std::vector<TShownBox>{Info("Ошибка вычисления при суммировании")});
  EXPECT_EQ(resultWhileShown, "");
  EXPECT_EQ(Text("EditRes"), "");
}

TEST_F(WindowCalc, TypedFunctionNameDoesNothing) {
  SetText("EditOp1", "abc");  // would give a message if it were read
  // A result is put in beforehand, so that both clearing and recalculating would be noticed.
  SetText("EditRes", "7");
  QTest::keyClicks(form->CbBoxSelFunc, "z");
  ASSERT_EQ(form->CbBoxSelFunc->currentIndex(), -1);
  Click("SpButFunc");
  EXPECT_EQ(Text("EditRes"), "7");
}

// --- journal commands and exit ---

using WindowJournal = WindowTest;

// The same button is pressed with three states of the command box: typed text, the clear command
// and the save command.
TEST_F(WindowJournal, ClearCommandEmptiesTheJournalAndTypedCommandDoesNothing) {
  // The break after the second line does not count as a third line, hence the 2 expected below.
  form->MemoReport->setPlainText("строка 1\nстрока 2\n");
  QTest::keyClicks(form->CBoxReportCmd, "?");
  ASSERT_EQ(form->CBoxReportCmd->currentIndex(), -1);
  Click("SpButRunReportFunc");
  // With no command selected the button leaves both lines in place.
  EXPECT_EQ(JournalLines().size(), 2u);
  form->CBoxReportCmd->setCurrentIndex(0);
  Click("SpButRunReportFunc");
  EXPECT_TRUE(form->MemoReport->toPlainText().isEmpty());
  // A save of the empty journal opens no dialog.
  form->CBoxReportCmd->setCurrentIndex(1);
  Click("SpButRunReportFunc");
}

TEST_F(WindowJournal, ExitClosesTheWindow) {
  // The window must really be on screen first, because a window that was not shown is invisible
  // too and would pass the last check without the exit doing anything.
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->N3->trigger();
  EXPECT_FALSE(form->isVisible());
}
