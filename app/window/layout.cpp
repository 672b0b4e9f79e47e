// The window's controls at their places: pixel geometry, texts, hints and the
// order of the Tab key.
#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QResizeEvent>
#include <QApplication>
#include <QTabBar>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include "calc/minicalc.h"
#include "controls.h"
#include "core/run.h"
#include "genfunc/genfunc.h"
#include "graph/graphxy.h"
#include "journalview.h"
#include "glyphs.h"
#include "unit1.h"

using namespace fa::genfunc;
using namespace fa::calc;
using namespace fa::core;
using namespace fa::graph;

namespace fa::window {

// Leaves the controls in the form's members, owned by their Qt parents. ShowExtension,
// LayOutJournalPage and SetTabOrder use those pointers without a null check, so this has to run
// before them and before the first resize event.
void TForm1::CreateControls() {
  // The panels' coordinates below count from the corner of this central widget, which QMainWindow
  // places under a menu bar inside the window, so they need no allowance for the menu's height.
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  setCentralWidget(client);

  // Menu.
  MainMenu1 = menuBar();
  MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
  N1 = MainMenu1->addMenu(QStringLiteral("Файлы"));
  N1->setObjectName(QStringLiteral("N1"));
  Harvex1 = N1->addAction(QStringLiteral("Экспорт спектра по формату системы Harvex"));
  Harvex1->setObjectName(QStringLiteral("Harvex1"));
  Lumivar1 = N1->addAction(QStringLiteral("Экспорт спектра по формату классов Lumivar"));
  Lumivar1->setObjectName(QStringLiteral("Lumivar1"));
  // The run's tables for other programs; enabled by a run that computed
  // coefficients (UpdateFileCommands).
  ExportCsv1 = N1->addAction(QStringLiteral("Экспорт таблиц (CSV)..."));
  ExportCsv1->setObjectName(QStringLiteral("ExportCsv1"));
  ExportCsv1->setEnabled(false);
  // The report of the last run; enabled with the first run (UpdateFileCommands).
  Report1 = N1->addAction(QStringLiteral("Отчёт (PDF)..."));
  Report1->setObjectName(QStringLiteral("Report1"));
  Report1->setEnabled(false);
  Print1 = N1->addAction(QStringLiteral("Печать..."));
  Print1->setObjectName(QStringLiteral("Print1"));
  // A disabled action does not answer its shortcut, so Ctrl+P does nothing until the action is
  // enabled.
  Print1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  Print1->setEnabled(false);
  N2 = N1->addSeparator();
  N2->setObjectName(QStringLiteral("N2"));
  N3 = N1->addAction(QStringLiteral("Выход"));
  N3->setObjectName(QStringLiteral("N3"));
  N4 = MainMenu1->addMenu(QStringLiteral("Функция"));
  N4->setObjectName(QStringLiteral("N4"));
  N5 = N4->addAction(QStringLiteral("Формула..."));
  N5->setObjectName(QStringLiteral("N5"));
  N6 = N4->addAction(QStringLiteral("Таблица из файла..."));
  N6->setObjectName(QStringLiteral("N6"));
  // The study of the series, after the menus above.
  N7 = MainMenu1->addMenu(QStringLiteral("Анализ"));
  N7->setObjectName(QStringLiteral("N7"));
  Convergence1 = N7->addAction(QStringLiteral("Сходимость ряда..."));
  Convergence1->setObjectName(QStringLiteral("Convergence1"));
  // Which series a run computes: a choice of three, the periodic one first
  // (the run as it always was); read when the run starts.
  Extension1 = N7->addMenu(QStringLiteral("Продолжение функции"));
  Extension1->setObjectName(QStringLiteral("Extension1"));
  auto* extensions = new QActionGroup(Extension1);
  extensions->setObjectName(QStringLiteral("ExtensionGroup1"));
  extensions->setExclusive(true);
  // The menu owns the new action; the group only ties it to the others, so that checking one
  // unchecks the one before. The object name is read as Latin-1, so it must keep to that set,
  // while the shown text may be Cyrillic.
  const auto addExtension = [&](const char* name, const QString& text) {
    QAction* action = Extension1->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    extensions->addAction(action);
    return action;
  };
  ExtPeriodic1 = addExtension("ExtPeriodic1", QStringLiteral("Периодическое (полный ряд)"));
  ExtEven1 = addExtension("ExtEven1", QStringLiteral("Чётное (ряд по косинусам)"));
  ExtOdd1 = addExtension("ExtOdd1", QStringLiteral("Нечётное (ряд по синусам)"));
  // Checked before the signals are connected: ShowExtension uses LabelExtension, which is made
  // further down, so a call from here would meet a pointer not yet set.
  ExtPeriodic1->setChecked(true);
  // A switch emits toggled for the action going off and for the one going on, so ShowExtension
  // runs twice. It reads the actions' state and not the signal's argument, so the last call leaves
  // the label right.
  for (QAction* a : {ExtPeriodic1, ExtEven1, ExtOdd1})
    connect(a, &QAction::toggled, this, [this] { ShowExtension(); });

  // Page control with the journal and the three graphs.
  PageControl1 = Make<QTabWidget>(client, "PageControl1");
  // This geometry and those of Panel1 and MemoReport below are repeated in LayOutJournalPage as
  // the sizes without extra room, so a change has to be made in both places.
  PageControl1->setGeometry(305, 4, 592, 634);
  // The pages start without a parent because addTab hands them to the tab widget, which then owns
  // them and shows one at a time.
  TabSheet1 = Make<QWidget>(nullptr, "TabSheet1");
  TabSheet2 = Make<QWidget>(nullptr, "TabSheet2");
  TabSheet3 = Make<QWidget>(nullptr, "TabSheet3");
  TabSheet4 = Make<QWidget>(nullptr, "TabSheet4");
  PageControl1->addTab(TabSheet1, QStringLiteral("Журнал операций"));
  PageControl1->addTab(TabSheet2, QStringLiteral("График полинома"));
  PageControl1->addTab(TabSheet3, QStringLiteral("Полином и аппроксимация DTF"));
  PageControl1->addTab(TabSheet4, QStringLiteral("График абс. ошибки"));
  PageControl1->setCurrentIndex(0);

  Panel1 = MakePanel(TabSheet1, "Panel1", 0, 0, 577, 601);
  Label5 = MakeLabel(Panel1, "Label5", 8, 38, "Журнал операций");
  CBoxReportCmd = MakeCombo(Panel1, "CBoxReportCmd", 7, 11, 257, 21,
                            {"Очистить журнал", "Сохранить журнал в файл"}, 0);
  SpButRunReportFunc = MakeSpeedButton(Panel1, "SpButRunReportFunc", 276, 10, 24, 24, TGlyph::Run,
                                       "Выполнить выбранную функцию журнала");
  MemoReport = Make<TJournalView>(Panel1, "MemoReport");
  MemoReport->setGeometry(8, 58, 561, 535);
  MemoReport->setFont(JournalFont());
  // With both bars always shown, the viewport keeps its size when the text grows past it, so the
  // text area does not jump during a run.
  MemoReport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  MemoReport->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  Label20 = MakeWrapLabel(
      TabSheet2, "Label20", 7, 3, 498, 45,
      "График полинома, а также графики интеграла и абсолютной ошибки между точным и "
      "квадратурным способом вычисления интегралов представлены на этой и последующих вкладках. "
      "Графики автомасштабируются. Детали смотрим с помощью Click на поле графика.");
  SpButSavePolinomGraphic =
      MakeSpeedButton(TabSheet2, "SpButSavePolinomGraphic", 513, 16, 24, 22, TGlyph::Floppy,
                      "Сохранить график P(X) в файл как *.jpg");
  // The three graph panels share this position and size. They start at y = 56, clear of the
  // caption above, which ends at 3 + 45 = 48 here.
  PanelP = MakePanel(TabSheet2, "PanelP", 0, 56, kGraphPanelWidth, kGraphPanelHeight);

  Label18 = MakeWrapLabel(
      TabSheet3, "Label18", 8, 4, 481, 43,
      "Совместный график табличной функции на базе полинома F(X) и ее аппроксимации рядом Фурье "
      "( DTF ).  Детали смотрим с помощью Click на поле графика. Расшифровка деталей идет по "
      "графику аппроксимации.");
  SpButSaveGraphIntegtal = MakeSpeedButton(TabSheet3, "SpButSaveGraphIntegtal", 528, 16, 24, 22,
                                           TGlyph::Floppy, "Сохранить график в файл как *.jpg");
  PanelI = MakePanel(TabSheet3, "PanelI", 0, 56, kGraphPanelWidth, kGraphPanelHeight);

  Label19 = Make<QLabel>(TabSheet4, "Label19");
  // Plain text is set explicitly, so that Qt does not examine the caption for markup.
  Label19->setTextFormat(Qt::PlainText);
  Label19->setFont(WindowFont(9));
  Label19->setText(QStringLiteral("AbsError(X) = F(X) [квадратурой] -  F(X) [точное]"));
  Label19->move(4, 4);
  // The size is measured from the text in the font already set, so this has to follow both calls.
  Label19->adjustSize();
  Label21 = MakeWrapLabel(TabSheet4, "Label21", 4, 20, 493, 33,
                          "При значениях X соответствующих первым четырем точкам  табличного "
                          "представления  P(X) алгоритм автоматически использует упрощенные "
                          "квадратуры, что приводит к пикам ошибки. ");
  SpButSaveAbsErrorGraphic =
      MakeSpeedButton(TabSheet4, "SpButSaveAbsErrorGraphic", 508, 16, 24, 22, TGlyph::Floppy,
                      "Сохранить график AbsError в файл как *.jpg");
  PanelD = MakePanel(TabSheet4, "PanelD", 0, 56, kGraphPanelWidth, kGraphPanelHeight);

  // Choice of the generating function.
  Panel3 = MakePanel(client, "Panel3", 0, 8, 297, 158);
  Label1 = MakeLabel(Panel3, "Label1", 8, 8, "Выбор  порождающей функции");
  LBoxSelFunc = Make<TListBox>(Panel3, "LBoxSelFunc");
  LBoxSelFunc->setGeometry(8, 24, 281, 81);
  LBoxSelFunc->setSelectionMode(QAbstractItemView::SingleSelection);
  LBoxSelFunc->setUniformItemSizes(true);
  for (const char* t : kGenFuncListTexts) {
    // Giving the list as parent appends the item and makes the list its owner. All rows get the
    // same size hint, which setUniformItemSizes above relies on; their width of 260 leaves 21 of
    // the list's 281 pixels free.
    auto* item = new QListWidgetItem(QString::fromUtf8(t), LBoxSelFunc);
    item->setSizeHint(QSize(260, 13));
  }
  // The current row and the selection are separate states in Qt, so both are cleared: the window
  // opens with no function chosen.
  LBoxSelFunc->setCurrentRow(-1);
  LBoxSelFunc->clearSelection();
  Label2 = MakeLabel(Panel3, "Label2", 8, 112, "Выбранная порождающая функция");
  EditSelectFunc = MakeEdit(Panel3, "EditSelectFunc", 8, 128, 281, 21, QString());

  // Interval, parameter and the value setter. The shipped interval is written
  // with the separator in use, so that it can be run as it stands.
  const TRunSettings shipped = ShippedRunSettings();
  Panel2 = MakePanel(client, "Panel2", 5, 169, 292, 121);
  Label4 = MakeLabel(Panel2, "Label4", 12, 4, "Начальное значение Xb ");
  // main sets the decimal separator before it constructs the form; the shipped texts depend on
  // that order.
  EditXB = MakeEdit(Panel2, "EditXB", 15, 22, 130, 21, QString::fromStdString(shipped.XB));
  Label7 = MakeLabel(Panel2, "Label7", 157, 5, "Конечное значение Xe");
  EditXE = MakeEdit(Panel2, "EditXE", 157, 22, 130, 21, QString::fromStdString(shipped.XE));
  Label6 = MakeLabel(Panel2, "Label6", 20, 44, "Параметр Parm");
  EditParm = MakeEdit(Panel2, "EditParm", 15, 62, 130, 21, QString::fromStdString(shipped.Parm));
  Label10 = MakeLabel(Panel2, "Label10", 155, 46, "Задатчик значений ");
  EditScale = MakeEdit(Panel2, "EditScale", 155, 62, 65, 21, QStringLiteral("1"));
  EditScale->setToolTip(QStringLiteral("Множитель для Pi или  E"));
  SpButPi = MakeSpeedButton(Panel2, "SpButPi", 226, 62, 24, 24, TGlyph::DotPi, "Умножить на ПИ ");
  SpButE = MakeSpeedButton(Panel2, "SpButE", 257, 61, 24, 24, TGlyph::DotE, "Умножить на Е ");
  // Index 0 names Xe and index 1 names Xb, the reverse of the order in which the two fields stand
  // above.
  CbBoxXbXeX = MakeCombo(Panel2, "CbBoxXbXeX", 153, 92, 129, 21,
                         {" Поместить в  Xe", " Поместить в  Xb"}, 0);

  // Run controls.
  Panel6 = MakePanel(client, "Panel6", 8, 293, 289, 169);
  Label26 = MakeLabel(Panel6, "Label26", 16, 8, "Управление аппроксимацией");
  Label8 = MakeLabel(Panel6, "Label8", 18, 30, "Число точек ");
  EditNumP = MakeEdit(Panel6, "EditNumP", 92, 26, 46, 21, QString::fromStdString(shipped.Points));
  SpButCalcDTF = MakeSpeedButton(Panel6, "SpButCalcDTF", 244, 26, 24, 24, TGlyph::Run,
                                 "Вычислить DTF в области Xb до Xe ");
  CheckBoxOutDeg = Make<QCheckBox>(Panel6, "CheckBoxOutDeg");
  CheckBoxOutDeg->setGeometry(16, 50, 153, 17);
  CheckBoxOutDeg->setText(QStringLiteral("Вывод фазы в градусах"));
  CheckBoxOutDeg->setChecked(false);
  Label12 = MakeLabel(Panel6, "Label12", 16, 71, "Метод вычисления интегралов DTF");
  CmbBoxDTFMhet = MakeCombo(Panel6, "CmbBoxDTFMhet", 16, 88, 208, 21,
                            {"Метод трапеций", "Симпсон M и Симпсон"}, 0);
  Label22 = MakeLabel(Panel6, "Label22", 16, 120, "Вид DTF-отчета");
  ComboBoxReportStyle =
      MakeCombo(Panel6, "ComboBoxReportStyle", 16, 136, 105, 21, {"DTF- суммы", "Абс. ошибки"}, 1);
  Label25 = MakeLabel(Panel6, "Label25", 128, 118, "Вид DTF-коэфф.");
  ComboBoxDTFCoeffStyle =
      MakeCombo(Panel6, "ComboBoxDTFCoeffStyle", 128, 136, 97, 21, {"Cn, Pn", "An, Bn"}, 0);
  // Between the point count and the run button, in a colour of its own: the
  // half-range series stays chosen for every later run.
  LabelExtension = MakeWrapLabel(Panel6, "LabelExtension", 143, 30, 98, 14, "");
  // The label spans x from 143 to 241, between the point count field, which ends at 92 + 46 = 138,
  // and the run button at 244. It is 14 pixels high, so a wrapped second line would be out of
  // sight.
  LabelExtension->setWordWrap(false);
  LabelExtension->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0)"));
  // Hidden to match the periodic choice checked above, since no signal has called ShowExtension
  // yet.
  LabelExtension->hide();

  // Calculator.
  Panel4 = MakePanel(client, "Panel4", 9, 465, 288, 144);
  Label17 = MakeLabel(Panel4, "Label17", 8, 8, "Минимальный калькулятор");
  Label3 = MakeLabel(Panel4, "Label3", 9, 33, "Op1");
  EditOp1 = MakeEdit(Panel4, "EditOp1", 42, 29, 154, 21, QStringLiteral("0"));
  Label9 = MakeLabel(Panel4, "Label9", 10, 59, "Op2");
  EditOp2 = MakeEdit(Panel4, "EditOp2", 42, 56, 155, 21, QStringLiteral("1"));
  Label16 = MakeLabel(Panel4, "Label16", 10, 86, "Итог");
  EditRes = MakeEdit(Panel4, "EditRes", 41, 82, 155, 21, QString());
  SpButPlus =
      MakeSpeedButton(Panel4, "SpButPlus", 215, 30, 24, 24, TGlyph::Plus, "Итог = Op1 + Op2");
  SpButMinus =
      MakeSpeedButton(Panel4, "SpButMinus", 247, 30, 24, 24, TGlyph::Minus, "Итог = Op1 - Op2");
  SpButMult =
      MakeSpeedButton(Panel4, "SpButMult", 215, 62, 24, 24, TGlyph::Mult, "Итог = Op1 * Op2");
  SpButDiv = MakeSpeedButton(Panel4, "SpButDiv", 247, 62, 24, 24, TGlyph::Div, "Итог = Op1 / Op2");
  SpButFunc = MakeSpeedButton(Panel4, "SpButFunc", 41, 111, 24, 24, TGlyph::Func,
                              "Итог = Вычислить функцию ");
  CbBoxSelFunc = MakeCombo(Panel4, "CbBoxSelFunc", 75, 113, 198, 21, {}, -1);
  for (const char* t : kCalcFuncItemTexts) CbBoxSelFunc->addItem(QString::fromUtf8(t));
  CbBoxSelFunc->setCurrentIndex(0);
  CbBoxSelFunc->setMaxVisibleItems(12);
  // lineEdit() is null for a combo box that cannot be edited, so this needs MakeCombo to give an
  // editable one. With the cursor at 0, a text too long for the box shows its beginning.
  CbBoxSelFunc->lineEdit()->setCursorPosition(0);

  // Panels stacked as the window holds them (the function choice last).
  PageControl1->raise();
  // The last one raised lies on top. At these sizes nothing overlaps: the panels take y 8-166,
  // 169-290, 293-462 and 465-609 and end at x = 297, while the page control starts at 305 and
  // grows only right and down.
  Panel2->raise();
  Panel6->raise();
  Panel4->raise();
  Panel3->raise();

  // Outer size 916 x 692: the frame (4 pixels a side) and the caption
  // (23 pixels) are the window system's; the menu bar is part of the window.
  resize(kForm1OuterWidth - 8, kForm1OuterHeight - 8 - 23);
}

// Brings the label by the point count in line with the checked action. The periodic series has no
// text, and a null pointer stands for it.
void TForm1::ShowExtension() {
  const char* text = ExtEven1->isChecked()  ? kEvenExtensionText
                     : ExtOdd1->isChecked() ? kOddExtensionText
                                            : nullptr;
  LabelExtension->setVisible(text != nullptr);
  // Without this return the periodic case would go on to take the odd action's text for its hint,
  // since the choice below only asks whether the even one is checked.
  if (!text) return;
  LabelExtension->setText(QString::fromUtf8(text));
  // The hint repeats the menu item's full wording, for which the label itself has little room.
  LabelExtension->setToolTip(QStringLiteral("Продолжение функции: ") +
                             (ExtEven1->isChecked() ? ExtEven1 : ExtOdd1)->text());
}

// The page control, the journal's panel and the journal take what the window
// has beyond its own size; the graph panels keep theirs.
void TForm1::LayOutJournalPage() {
  // The window's own size inside the frame is 916 - 8 = 908 by 692 - 8 - 23 = 661. At 1008 by 661,
  // dw is 100 and dh is 0, so the page control becomes 692 wide. In a smaller window both stay at
  // 0 and the controls are cut off, not shrunk.
  const int dw = std::max(0, width() - (kForm1OuterWidth - 8));
  const int dh = std::max(0, height() - (kForm1OuterHeight - 8 - 23));
  PageControl1->setGeometry(305, 4, 592 + dw, 634 + dh);
  Panel1->setGeometry(0, 0, 577 + dw, 601 + dh);
  // All three nested controls grow by the same dw and dh, which keeps the margins: the journal
  // ends 8 pixels short of its panel on the right (8 + 561 = 569 of 577) and at the bottom (58 +
  // 535 = 593 of 601).
  MemoReport->setGeometry(8, 58, 561 + dw, 535 + dh);
}

// By the time Qt sends this event, width() and height() already give the new size, and
// LayOutJournalPage reads them instead of the event.
void TForm1::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  LayOutJournalPage();
}

// The page control (its tab bar) first, then the panels in their order, each
// with its controls in theirs, and round again: the journal tab's command box
// and memo are reached only while that tab is shown.
void TForm1::SetTabOrder() {
  // focusNextPrevChild walks this same list, so a control left out here is not reached by its
  // walk. The tab bar stands in for the page control because it is the part that takes the focus.
  tabOrder_ = {PageControl1->tabBar(),
               CBoxReportCmd,
               MemoReport,  // TabSheet1
               EditXB,
               EditXE,
               CbBoxXbXeX,
               EditScale,
               EditParm,  // Panel2
               EditNumP,
               CmbBoxDTFMhet,
               CheckBoxOutDeg,
               ComboBoxReportStyle,
               ComboBoxDTFCoeffStyle,  // Panel6
               EditOp1,
               EditOp2,
               EditRes,
               CbBoxSelFunc,  // Panel4
               LBoxSelFunc,
               EditSelectFunc};  // Panel3
  // Links neighbours from front to back, as each call puts its second widget after its first. The
  // step from the last entry to the first is made by the modulo in focusNextPrevChild. Writing i +
  // 1 < size also keeps an empty list from underflowing.
  for (std::size_t i = 0; i + 1 < tabOrder_.size(); ++i)
    setTabOrder(tabOrder_[i], tabOrder_[i + 1]);
}

// A child's request to move the focus is passed up its parents to the window and arrives here. The
// method finds the entry that holds the focus, then walks tabOrder_ in the wanted direction to the
// next one able to take it.
bool TForm1::focusNextPrevChild(bool next) {
  // The entry holding the focus: the control itself or the part of it that
  // takes the focus (the line edit of a combo box).
  QWidget* focus = QApplication::focusWidget();
  // Signed, because at - step goes below zero when walking backwards.
  const auto n = static_cast<std::ptrdiff_t>(tabOrder_.size());
  std::ptrdiff_t at = -1;
  for (std::ptrdiff_t i = 0; i < n && focus; ++i) {
    QWidget* w = tabOrder_[static_cast<std::size_t>(i)];
    if (w == focus || w->isAncestorOf(focus)) at = i;
  }
  // Reached when nothing has the focus or when a widget outside the list has it; Qt's own chain
  // then decides.
  if (at < 0) return QMainWindow::focusNextPrevChild(next);
  // The last step, n, comes back to the starting entry, so a control that is the only one
  // available keeps the focus. The result is false only when no entry qualifies.
  for (std::ptrdiff_t step = 1; step <= n; ++step) {
    // In C++ the remainder of a negative number is not positive, hence the added n. With 19
    // entries, going back from entry 0 gives (-1 % 19 + 19) % 19 = 18, the last one.
    const std::ptrdiff_t i = ((next ? at + step : at - step) % n + n) % n;
    QWidget* w = tabOrder_[static_cast<std::size_t>(i)];
    // isVisible() is false for controls on a tab page not in front, which is how the journal's
    // controls are passed over while a graph is shown.
    if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) {
      // The reason matters to the receiver: a line edit selects its whole text when the focus
      // comes by Tab or Shift+Tab.
      w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return true;
    }
  }
  return false;
}

// main calls this before and after show(). The first call has no frame to measure and uses the
// nominal outer size; the second can use the real frame, so the window may shift slightly.
void TForm1::CenterOnScreen() {
  QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  // The available area leaves out task bars and may begin away from (0, 0) on a second screen, so
  // its origin is added below.
  const QRect area = screen->availableGeometry();
  QSize outer = frameGeometry().size();
  if (outer == size()) outer = QSize(kForm1OuterWidth, kForm1OuterHeight);  // frame not known yet
  // For a window, move() places the outer corner, frame included. With an area of 1920 by 1040 at
  // (0, 0) and an outer size of 916 by 692, the corner goes to (502, 174).
  move(area.x() + (area.width() - outer.width()) / 2,
       area.y() + (area.height() - outer.height()) / 2);
}

}  // namespace fa::window
