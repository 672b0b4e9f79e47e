// The application as the window's program sets it up: the caption the window
// system shows, and the toolkit's own dialogs and buttons in Russian.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include "appsetup.h"
#include "qtdialogs.h"
#include "window_fixture.h"

using namespace fa::base;
using namespace fa::window;

namespace {

// Every text a dialog shows: its title, labels, buttons, the entries of its
// combo boxes and the column heads of its views.
QStringList ShownTexts(QWidget* dialog) {
  QStringList texts{dialog->windowTitle()};
  for (auto* l : dialog->findChildren<QLabel*>()) texts << l->text();
  for (auto* b : dialog->findChildren<QAbstractButton*>()) texts << b->text() << b->toolTip();
  for (auto* c : dialog->findChildren<QComboBox*>())
    for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
  for (auto* v : dialog->findChildren<QTreeView*>())
    if (v->model())
      for (int i = 0; i < v->model()->columnCount(); ++i)
        texts << v->model()->headerData(i, Qt::Horizontal).toString();
  // The places on the left ("Computer" and the folders).
  for (auto* v : dialog->findChildren<QListView*>(QStringLiteral("sidebar")))
    if (v->model())
      for (int i = 0; i < v->model()->rowCount(); ++i)
        texts << v->model()->index(i, 0).data().toString();
  texts.removeAll(QString());
  return texts;
}

class WindowSetup : public DialogTest {
 protected:
  static void SetUpTestSuite() { SetUpApplication(*qApp); }
};

TEST_F(WindowSetup, WindowSystemGetsTheCaptionAsItStands) {
  // A display name would be put after every caption by the window system
  // ("caption — name"): none is set, so the display name is the plain name.
  EXPECT_EQ(QGuiApplication::applicationName().toStdString(), "fourier-approx");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), QGuiApplication::applicationName());
  TForm1 form(dialogs);
  EXPECT_EQ(
      form.windowTitle().toStdString(),
      "  Аппроксимация рядами Фурье табличных функций, созданных с помощью unit MATH. Ver.3.3."
      " (c) 2026 fourier-approx");
}

TEST_F(WindowSetup, SaveDialogSpeaksRussianAndKeepsItsFilters) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TQtDialogs qtDialogs;
  TSaveDialog dlg{"Memo string files (*.txt)|*.TXT", dir.filePath("j.txt").toStdString()};
  QStringList texts, filters;
  QTimer::singleShot(0, [&] {
    auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(fd, nullptr);
    texts = ShownTexts(fd);
    filters = fd->nameFilters();
    fd->reject();
  });
  EXPECT_FALSE(qtDialogs.ExecuteSave(dlg));
  EXPECT_EQ(filters, QStringList{"Memo string files (*.txt *.TXT)"});
  for (const char* russian : {"Сохранить как", "Имя", "Размер", "Тип", "Дата изменения",
                              "Сохранить", "Отмена", "Компьютер"})
    EXPECT_TRUE(texts.contains(QString::fromUtf8(russian)))
        << russian << " not in: " << texts.join(" | ").toStdString();
  for (const char* english :
       {"Save As", "Save", "Open", "Cancel", "Computer", "Name", "Size", "Type", "Date Modified",
        "Look in:", "Back", "Forward", "Parent Directory"})
    EXPECT_FALSE(texts.contains(QString::fromLatin1(english))) << english;
}

TEST_F(WindowSetup, StandardButtonsAreRussian) {
  // (The toolkit's Russian for OK is OK.)
  QMessageBox box;
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel |
                         QMessageBox::Save);
  const auto text = [&](QMessageBox::StandardButton b) {
    return box.button(b)->text().remove(QLatin1Char('&')).toStdString();
  };
  EXPECT_EQ(text(QMessageBox::Yes), "Да");
  EXPECT_EQ(text(QMessageBox::No), "Нет");
  EXPECT_EQ(text(QMessageBox::Cancel), "Отмена");
  EXPECT_EQ(text(QMessageBox::Save), "Сохранить");
}

}  // namespace
