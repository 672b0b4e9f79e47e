// The Qt side of the dialog seam and the edit adapter: real message boxes and
// the real file dialog, answered from a timer while they are modal.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <new>

#include "core/run.h"
#include "qtedit.h"
#include "qtdialogs.h"
#include "errorpolicy.h"
#include "unit1.h"

using namespace fa::base;
using namespace fa::core;
using namespace fa::window;

namespace {

// Runs check on the modal widget of type W once it is shown, then lets it go.
template <class W>
void WhenShown(std::function<void(W*)> check) {
  auto* timer = new QTimer(qApp);  // freed with the application at the latest
  timer->setInterval(10);
  // A modal call blocks its caller, so this has to be armed before the dialog is opened. The timer
  // then polls every 10 ms inside the dialog's own event loop. Ticks that find no modal W change
  // nothing, so each call needs a dialog of that type to follow, or the timer stays alive for a
  // later one.
  QObject::connect(timer, &QTimer::timeout, [timer, check] {
    if (auto* w = qobject_cast<W*>(QApplication::activeModalWidget())) {
      // Stopped before check, which may open or close windows and so let further ticks in. Freed
      // with deleteLater because the timer is still emitting its signal here.
      timer->stop();
      timer->deleteLater();
      check(w);
    }
  });
  timer->start();
}

}  // namespace

TEST(QtFilter, DialogFiltersBecomeQtFilters) {
  // Label and pattern alternate between the bars. "All|*.a;*.b|Jpeg (*.jpg)|*.JPG" gives two
  // pairs, joined by ";;". A pattern already in the label's brackets is not repeated, one
  // differing in case is added, and a label without a pattern gets (*).
  const std::pair<const char*, const char*> cases[] = {
      {"Memo string files (*.txt)|*.TXT", "Memo string files (*.txt *.TXT)"},
      {"Graphics files (*.jpg)|*.JPG", "Graphics files (*.jpg *.JPG)"},
      {"Text (*.txt)|*.txt", "Text (*.txt)"},
      {"All|*.a;*.b|Jpeg (*.jpg)|*.JPG", "All (*.a *.b);;Jpeg (*.jpg *.JPG)"},
      {"Bare", "Bare (*)"},
      {"Таблицы (*.txt *.csv *.dat)|*.txt;*.csv;*.dat|Все файлы (*)|*",
       "Таблицы (*.txt *.csv *.dat);;Все файлы (*)"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(QtFilterFromDialogFilter(in).toStdString(), out) << in;
}

TEST(QtBoxes, KindsShowTheirIconButtonsAndLineBrokenText) {
  TQtDialogs dialogs;
  struct Case {
    MsgKind kind;
    QMessageBox::Icon icon;
  } cases[] = {{MsgKind::Information, QMessageBox::Information},
               {MsgKind::Error, QMessageBox::Critical},
               {MsgKind::Plain, QMessageBox::NoIcon}};
  for (const auto& c : cases) {
    // The checks sit in the callback, so without this flag a box that did not appear would pass
    // unnoticed.
    bool seen = false;
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      seen = true;
      EXPECT_EQ(box->icon(), c.icon);
      // The CR LF of the message arrives as a single line feed, and plain text format keeps "<2>"
      // from being taken for markup.
      EXPECT_EQ(box->text().toStdString(), "Строка 1\nСтрока <2>");
      EXPECT_EQ(box->textFormat(), Qt::PlainText);
      EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
      // The click ends the modal loop, and only then does Message return.
      box->button(QMessageBox::Ok)->click();
    });
    dialogs.Message(c.kind, "Строка 1\r\nСтрока <2>");
    EXPECT_TRUE(seen);
  }
  // Both answers are tried, so a fixed return value would fail one of the rounds.
  for (bool yes : {true, false}) {
    WhenShown<QMessageBox>([&](QMessageBox* box) {
      EXPECT_EQ(box->icon(), QMessageBox::Information);
      EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
      EXPECT_EQ(box->button(QMessageBox::Yes)->text().toStdString(), "Да");
      EXPECT_EQ(box->button(QMessageBox::No)->text().toStdString(), "Нет");
      box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
    });
    EXPECT_EQ(dialogs.AskYesNo("Заменить?"), yes);
  }
}

TEST(QtSaveDialog, StartsAtTheLastNameAndNeitherAsksNorAddsASuffix) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  TQtDialogs dialogs;
  TSaveDialog dlg{"Graphics files (*.jpg)|*.JPG", dir.filePath("old.jpg").toStdString()};
  // The file exists beforehand, so accepting "new" would bring up an overwrite question if the
  // dialog still asked one.
  QFile existing(dir.filePath("new"));
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  WhenShown<QFileDialog>([&](QFileDialog* fd) {
    EXPECT_EQ(fd->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_TRUE(fd->testOption(QFileDialog::DontConfirmOverwrite));
    EXPECT_TRUE(fd->defaultSuffix().isEmpty());
    EXPECT_EQ(fd->nameFilters(), QStringList{"Graphics files (*.jpg *.JPG)"});
    EXPECT_EQ(fd->labelText(QFileDialog::FileName).toStdString(), "Имя файла:");
    EXPECT_EQ(fd->labelText(QFileDialog::Accept).toStdString(), "Сохранить");
    EXPECT_EQ(fd->labelText(QFileDialog::Reject).toStdString(), "Отмена");
    EXPECT_EQ(QDir(fd->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    // This is the object name of the name field inside Qt's own widget dialog; a native dialog has
    // no such child.
    auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), "old.jpg");
    name->setText("new");  // an existing file without extension
    // Called by name because QFileDialog declares accept as protected.
    QMetaObject::invokeMethod(fd, "accept");
  });
  ASSERT_TRUE(dialogs.ExecuteSave(dlg));
  EXPECT_EQ(QDir(dir.path()).relativeFilePath(QString::fromStdString(dlg.FileName)).toStdString(),
            "new");

  // A cancelled dialog has to leave FileName at the earlier choice, not empty it.
  WhenShown<QFileDialog>([](QFileDialog* fd) { fd->reject(); });
  EXPECT_FALSE(dialogs.ExecuteSave(dlg));
  EXPECT_EQ(QDir(dir.path()).relativeFilePath(QString::fromStdString(dlg.FileName)).toStdString(),
            "new");
}

TEST(QtEdit, ColourFollowsTheLastReadAndSurvivesTyping) {
  QLineEdit line;
  // Taken before the adapter exists, as the reference for the return to the normal colour below.
  const QColor window = EditBackground(&line);
  TQtEdit edit(&line);
  edit.SetText("1,5");
  EXPECT_EQ(line.text().toStdString(), "1,5");
  EXPECT_EQ(edit.Text(), "1,5");
  edit.SetColor(TEditColor::Cream);
  EXPECT_EQ(EditBackground(&line), QColor(255, 251, 240));
  line.setText("2");
  EXPECT_EQ(EditBackground(&line), QColor(255, 251, 240));
  edit.SetColor(TEditColor::Window);
  EXPECT_EQ(EditBackground(&line), window);
}

TEST(QtHandlers, FailuresReachingAHandlerAreShownAsErrorBoxes) {
  ScriptedDialogs dialogs;
  // bad_alloc is shown with a fixed text, other exceptions with their own message, and an action
  // that ends normally adds nothing to the log. Three calls therefore leave two entries.
  RunHandler(dialogs, [] { throw std::bad_alloc(); });
  RunHandler(dialogs, [] { throw std::runtime_error("Запись не удалась"); });
  RunHandler(dialogs, [] {});
  EXPECT_EQ(dialogs.log, (std::vector<TShownBox>{{TShownBox::Kind::Error, kOutOfMemoryText},
                                                 {TShownBox::Kind::Error, "Запись не удалась"}}));
  // Even without a way to show a box the handler returns.
  ScriptedDialogs unshowable;
  // The hook throws while the error box itself is being shown, so this second failure must also
  // end inside RunHandler.
  unshowable.onShow = [](const TShownBox&) { throw std::runtime_error("no display"); };
  EXPECT_NO_THROW(RunHandler(unshowable, [] { throw std::runtime_error("x"); }));
}
