// The menu "Справка": the guide inside the program and "О программе".
#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include "helpwindow.h"
#include "window_fixture.h"

namespace {

class WindowHelp : public WindowTest {
 protected:
  // Reads a built-in file as UTF-8 text. One that can't be opened gives an empty string, so a page
  // read that way adds no links to the count below.
  static QString Resource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
  }
};

TEST_F(WindowHelp, F1OpensTheGuideWithItsPictures) {
  ASSERT_EQ(form->Help1->title().toStdString(), "Справка");
  EXPECT_EQ(form->Guide1->shortcut(), QKeySequence(Qt::Key_F1));
  form->Guide1->trigger();
  fa::window::THelpWindow* help = form->FormHelp();
  // Fatal rather than EXPECT, because the pointer is dereferenced from here on.
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_FALSE(help->isModal());
  EXPECT_EQ(help->windowTitle().toStdString(), "Руководство");
  QTextBrowser* browser = help->Browser();
  EXPECT_EQ(browser->source(), QUrl(QStringLiteral("qrc:/docs/guide.md")));
  const QString text = browser->toPlainText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("fourier-approx: the user's guide")))
      << text.left(80).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("A student's path")));
  // The pictures come from the program's own resources.
  const QVariant picture = browser->document()->resource(
      QTextDocument::ImageResource, QUrl(QStringLiteral("qrc:/docs/images/approx.png")));
  EXPECT_TRUE(picture.isValid());

  // Asked again, the same window comes back.
  form->Guide1->trigger();
  // Compares pointers: the second trigger must reuse the window, not build another with the same
  // content.
  EXPECT_EQ(form->FormHelp(), help);
}

TEST_F(WindowHelp, EveryPictureAndDocumentTheGuidesLinkIsBuiltIn) {
  // Each picture and each document a built-in page names is built in too,
  // so the guide shows no broken picture and no link that leads nowhere.
  const QDir docs(QStringLiteral(":/docs"));
  // The names come back without their folder, hence the bare "guide.md" below and the ":/docs/"
  // put before each page and target.
  const QStringList pages = docs.entryList({QStringLiteral("*.md")}, QDir::Files);
  ASSERT_TRUE(pages.contains(QStringLiteral("guide.md")));
  // Captures a Markdown target up to any "#": "](batch.md#run)" gives "batch.md". A colon can't
  // match, which leaves out web addresses, and neither can a bare "](#part)", since at least one
  // character must come before the "#".
  const QRegularExpression link(QStringLiteral(R"(\]\(([^)#:\s]+)(#[^)]*)?\))"));
  int links = 0;
  for (const QString& page : pages) {
    const QString text = Resource(QStringLiteral(":/docs/") + page);
    for (auto it = link.globalMatch(text); it.hasNext();) {
      const QString target = it.next().captured(1);
      SCOPED_TRACE((page + QStringLiteral(" -> ") + target).toStdString());
      ++links;
      EXPECT_TRUE(QFile::exists(QStringLiteral(":/docs/") + target));
    }
  }
  // Without this the test would pass having checked nothing, if the pages read as empty or the
  // pattern stopped matching.
  EXPECT_GT(links, 0);
}

TEST_F(WindowHelp, ALinkToAnotherDocumentOpensItAndBackReturns) {
  form->Guide1->trigger();
  QTextBrowser* browser = form->FormHelp()->Browser();
  // Emitting the signal stands in for a mouse click, so the page changes only through what is
  // connected to it. The relative name has to end up beside the guide, as qrc:/docs/batch.md.
  emit browser->anchorClicked(QUrl(QStringLiteral("batch.md")));
  EXPECT_EQ(browser->source(), QUrl(QStringLiteral("qrc:/docs/batch.md")));
  EXPECT_TRUE(browser->toPlainText().startsWith(QStringLiteral("fourier-batch: the batch tool")));
  // Works only if the link was opened through the browser's history.
  browser->backward();
  EXPECT_EQ(browser->source(), QUrl(QStringLiteral("qrc:/docs/guide.md")));
}

TEST_F(WindowHelp, AboutNamesTheVersionAndTheLibraries) {
  form->About1->trigger();
  const auto boxes = TakeBoxes();
  // Must hold before boxes[0] is read.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, TShownBox::Kind::Information);
  const std::string& t = boxes[0].text;
  // Versions are given only as far as the test fixes them: "Qt 6." accepts any minor release.
  for (const char* part : {"fourier-approx 3.3", "Qt 6.", "fftw-3.3", "libjpeg", "QCustomPlot 2.",
                           "GNU LGPL 3", "GNU GPL 2"})
    EXPECT_NE(t.find(part), std::string::npos) << part << " in " << t;
}

}  // namespace
