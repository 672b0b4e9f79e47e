/*
 * Shows the built-in guide in a non-modal window and supplies the text of the About box, along
 * with the two TForm1 menu handlers that open them. Link clicks, the contents button and the first
 * page all go through Open, which decides by the URL between the system browser, a scroll within
 * the page and a new source for the browser widget. Both handlers work under RunHandler, so an
 * exception ends in the error box instead of reaching Qt's event loop.
 */
#include "helpwindow.h"

#include "unit1.h"

#include <QDesktopServices>
#include <QFile>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QtGlobal>

#include <fftw3.h>
#include <jpeglib.h>
#include <qcustomplot.h>

#include <cstdio>
#include <string>

namespace fa::window {

const char* const kGuideCaption = "Руководство";
const char* const kGuideSource = "qrc:/docs/guide.md";

namespace {
// A document of the program's own resources is read as Markdown; pictures
// and links resolve beside it.
bool IsOwnDocument(const QUrl& url) {
  // path() leaves out the fragment, so qrc:/docs/a.md#part still counts as Markdown.
  return url.scheme() == QLatin1String("qrc") && url.path().endsWith(QLatin1String(".md"));
}
}  // namespace

THelpWindow::THelpWindow(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FormHelp"));
  setWindowTitle(QString::fromUtf8(kGuideCaption));
  setModal(false);
  resize(760, 640);

  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("BrowserHelp"));
  // Keeps QTextBrowser from following links itself; anchorClicked is still emitted, and Open
  // chooses what happens.
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) { Open(url); });

  auto* back = new QPushButton(QStringLiteral("Назад"), this);
  back->setObjectName(QStringLiteral("ButHelpBack"));
  auto* home = new QPushButton(QStringLiteral("Содержание"), this);
  home->setObjectName(QStringLiteral("ButHelpHome"));
  auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
  close->setObjectName(QStringLiteral("ButHelpClose"));
  connect(back, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(browser_, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
  back->setEnabled(false);
  connect(home, &QPushButton::clicked, this, [this] { ShowGuide(); });
  connect(close, &QPushButton::clicked, this, &QDialog::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(back);
  buttons->addWidget(home);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(browser_, 1);
  layout->addLayout(buttons);

  ShowGuide();
}

void THelpWindow::ShowGuide() { Open(QUrl(QString::fromLatin1(kGuideSource))); }

void THelpWindow::Open(const QUrl& url) {
  if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
    QDesktopServices::openUrl(url);
    return;
  }
  // A link within the page: the browser scrolls to it.
  if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
    browser_->scrollToAnchor(url.fragment());
    return;
  }
  // A relative link counts from the page shown: notes.md in qrc:/docs/guide.md becomes
  // qrc:/docs/notes.md. On the first call source() is empty and the url is taken as given; an
  // absolute url comes out of resolved unchanged.
  const QUrl target = browser_->source().isValid() ? browser_->source().resolved(url) : url;
  // Targets of other schemes, such as file or mailto, match neither branch, and the click does
  // nothing.
  if (IsOwnDocument(target))
    browser_->setSource(target, QTextDocument::MarkdownResource);
  else if (target.scheme() == QLatin1String("qrc"))
    browser_->setSource(target);
}

QString AboutText() {
  const QString qt = QString::fromLatin1(qVersion());
  const QString fftw = QString::fromLatin1(fftwl_version);
  // The macro holds the version times ten: 62 gives 6.2 and 80 gives 8.0. It is fixed by the
  // header at build time, while qVersion reports the Qt library loaded at run time.
  const QString jpeg = QString::number(JPEG_LIB_VERSION / 10) + QLatin1Char('.') +
                       QString::number(JPEG_LIB_VERSION % 10);
  QString text;
  text += QStringLiteral("<h3>fourier-approx %1</h3>").arg(QStringLiteral(FA_VERSION));
  text += QStringLiteral(
      "<p>Приближение табличной функции усечённым рядом Фурье: коэффициенты "
      "квадратурами в 80-битной расширенной точности, ряд и его ошибка, журнал таблиц "
      "и статистик, графики, экспорт спектра и таблиц.</p>");
  text += QStringLiteral("<p>Программа собрана с библиотеками:</p><ul>");
  text +=
      QStringLiteral("<li>Qt %1 (Core, Gui, Widgets, PrintSupport, Svg) — GNU LGPL 3</li>").arg(qt);
  text += QStringLiteral("<li>%1 — GNU GPL 2 или новее</li>").arg(fftw.toHtmlEscaped());
  text += QStringLiteral(
              "<li>libjpeg (API %1, libjpeg-turbo) — лицензия IJG и модифицированная BSD</li>")
              .arg(jpeg);
  text += QStringLiteral("<li>QCustomPlot %1 — GNU GPL 3</li>")
              .arg(QStringLiteral(QCUSTOMPLOT_VERSION_STR));
  text += QStringLiteral("<li>libxcb — лицензия MIT</li>");
  text += QStringLiteral("</ul>");
  return text;
}

void TForm1::Guide1Click() {
  RunHandler([this] {
    // Made on the first click and reused after it, so the page and its history outlast closing,
    // which only hides the dialog. The form is its parent and deletes it.
    if (!helpWindow_) helpWindow_ = new THelpWindow(this);
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
  });
}

void TForm1::About1Click() {
  RunHandler([this] { dialogs_.About("О программе", AboutText().toStdString()); });
}

}  // namespace fa::window
