/*
 * Shows message boxes and file dialogs in Russian on Qt for callers that hold their text as UTF-8
 * std::string. Each box or dialog is a local object run with exec(), so a call returns only after
 * the user has answered. Message and AskYesNo normalise line breaks with BoxText and show plain
 * text, while About passes its rich text on unchanged. ExecuteSave and ExecuteOpen set the mode of
 * a QFileDialog and leave the rest to RunFileDialog, which translates the filter and writes the
 * choice back into the caller's struct only when the user has accepted one.
 */
#include "qtdialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QDir>
#include <QStringList>

using namespace fa::base;

namespace fa::window {

QString AppTitle() { return QStringLiteral("Аппроксимация рядами Фурье"); }

QString BoxText(const std::string& text) {
  QString s = QString::fromStdString(text);
  // Pairs are replaced before lone "\r": the other way round "a\r\nb" would become "a\n\nb", with
  // an extra empty line.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QString QtFilterFromDialogFilter(const std::string& filter) {
  // For example "Таблицы (*.txt *.csv)|*.txt;*.csv|Все файлы (*)|*" gives "Таблицы (*.txt
  // *.csv);;Все файлы (*)".
  const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
  QStringList entries;
  // Parts are taken in pairs; a last description without a mask part gets an empty mask.
  for (qsizetype i = 0; i < parts.size(); i += 2) {
    QString desc = parts[i].trimmed();
    const QString mask = i + 1 < parts.size() ? parts[i + 1].trimmed() : QString();
    QStringList masks;
    // The comparison is case-sensitive, so "Graphics files (*.jpg)|*.JPG" keeps both "*.jpg" and
    // "*.JPG", which matters where file names are case-sensitive.
    auto addMasks = [&masks](const QString& list) {
      for (const QString& m :
           list.split(QRegularExpression(QStringLiteral("[;\\s]+")), Qt::SkipEmptyParts))
        if (!masks.contains(m)) masks << m;
    };
    // Masks in the description's last brackets, then those of the mask part.
    const qsizetype open = desc.lastIndexOf(QLatin1Char('('));
    const qsizetype close = desc.lastIndexOf(QLatin1Char(')'));
    // The brackets are cut off the description because the entry gets new ones below; without a
    // closed pair the description stays whole.
    if (open >= 0 && close > open) {
      addMasks(desc.mid(open + 1, close - open - 1));
      desc = desc.left(open).trimmed();
    }
    addMasks(mask);
    // The masks are filled in before the description that may be made from them, so an empty pair
    // ends up as "* (*)".
    if (masks.isEmpty()) masks << QStringLiteral("*");
    if (desc.isEmpty()) desc = masks.join(QLatin1Char(' '));
    entries << desc + QStringLiteral(" (") + masks.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return entries.join(QStringLiteral(";;"));
}

QWidget* TQtDialogs::Parent() const {
  // A provider's answer is final, even nullptr; the active window is used only when no provider
  // was given.
  if (parent_) return parent_();
  return QApplication::activeWindow();
}

void TQtDialogs::Message(MsgKind kind, const std::string& text) {
  QMessageBox box(Parent());
  switch (kind) {
    case MsgKind::Information:
      box.setIcon(QMessageBox::Information);
      box.setWindowTitle(QStringLiteral("Информация"));
      break;
    case MsgKind::Error:
      box.setIcon(QMessageBox::Critical);
      box.setWindowTitle(QStringLiteral("Ошибка"));
      break;
    case MsgKind::Plain:
      box.setIcon(QMessageBox::NoIcon);
      box.setWindowTitle(AppTitle());
      break;
  }
  // Plain text keeps a "<" in a message or file name from being taken for markup, which Qt's
  // automatic detection could do.
  box.setTextFormat(Qt::PlainText);
  box.setText(BoxText(text));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

void TQtDialogs::About(const std::string& caption, const std::string& richText) {
  QMessageBox box(Parent());
  box.setObjectName(QStringLiteral("BoxAbout"));
  box.setIcon(QMessageBox::NoIcon);
  box.setWindowTitle(QString::fromStdString(caption));
  box.setTextFormat(Qt::RichText);
  box.setText(QString::fromStdString(richText));
  box.setStandardButtons(QMessageBox::Ok);
  box.exec();
}

bool TQtDialogs::AskYesNo(const std::string& text) {
  QMessageBox box(Parent());
  box.setIcon(QMessageBox::Information);
  box.setWindowTitle(QStringLiteral("Подтверждение"));
  box.setTextFormat(Qt::PlainText);
  box.setText(BoxText(text));
  box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  // The buttons speak the window's language even without the toolkit's translations.
  box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
  box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
  box.setDefaultButton(QMessageBox::Yes);
  // Enter answers yes by the default button, while Escape or closing the box counts as no.
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

namespace {

// The labels of a file dialog in Russian, its filter and the file chosen last;
// after the user's choice, the name chosen. False when nothing was chosen.
bool RunFileDialog(QFileDialog& fd, const QString& accept, const std::string& filter,
                   std::string& fileName, int* filterIndex = nullptr) {
  fd.setLabelText(QFileDialog::LookIn, QStringLiteral("Папка:"));
  fd.setLabelText(QFileDialog::FileName, QStringLiteral("Имя файла:"));
  fd.setLabelText(QFileDialog::FileType, QStringLiteral("Тип файла:"));
  fd.setLabelText(QFileDialog::Accept, accept);
  fd.setLabelText(QFileDialog::Reject, QStringLiteral("Отмена"));
  if (!filter.empty()) fd.setNameFilter(QtFilterFromDialogFilter(filter));
  // Indices count from 0, and the first filter is already the dialog's default, so 0, a negative
  // or a too large index leaves it there.
  if (filterIndex && *filterIndex > 0 && *filterIndex < fd.nameFilters().size())
    fd.selectNameFilter(fd.nameFilters().at(*filterIndex));
  if (!fileName.empty()) {
    const QFileInfo last(QString::fromStdString(fileName));
    // A folder that no longer exists is skipped, but the name is still offered; a bare name has
    // the path "." and so opens the current folder.
    if (!last.path().isEmpty() && last.dir().exists()) fd.setDirectory(last.absolutePath());
    fd.selectFile(last.fileName());
  }
  // Returning here leaves the caller's file name and filter index as they were.
  if (fd.exec() != QDialog::Accepted) return false;
  const QStringList chosen = fd.selectedFiles();
  if (chosen.isEmpty() || chosen.first().isEmpty()) return false;
  fileName = chosen.first().toStdString();
  if (filterIndex) {
    // The filter is looked up by its text, so of two equal entries the first is reported; one not
    // found counts as 0.
    const qsizetype i = fd.nameFilters().indexOf(fd.selectedNameFilter());
    *filterIndex = i < 0 ? 0 : static_cast<int>(i);
  }
  return true;
}

}  // namespace

bool TQtDialogs::ExecuteSave(TSaveDialog& dlg) {
  QFileDialog fd(Parent());
  fd.setAcceptMode(QFileDialog::AcceptSave);
  fd.setFileMode(QFileDialog::AnyFile);
  // The dialog sees the name before the caller adds an extension, so its own overwrite question
  // could be about the wrong file; the report and setup commands ask about the final name
  // themselves.
  fd.setOption(QFileDialog::DontConfirmOverwrite, true);
  fd.setDefaultSuffix(QString());
  return RunFileDialog(fd, QStringLiteral("Сохранить"), dlg.Filter, dlg.FileName, &dlg.FilterIndex);
}

bool TQtDialogs::ExecuteOpen(TOpenDialog& dlg) {
  QFileDialog fd(Parent());
  fd.setAcceptMode(QFileDialog::AcceptOpen);
  fd.setFileMode(QFileDialog::ExistingFile);
  fd.setWindowTitle(QStringLiteral("Открыть"));
  // No filter index is passed, so opening starts at the first filter and the one chosen is not
  // reported back.
  return RunFileDialog(fd, QStringLiteral("Открыть"), dlg.Filter, dlg.FileName);
}

}  // namespace fa::window
