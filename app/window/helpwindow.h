// The menu "Справка": the user's guide read inside the program (the
// Markdown of docs/ built into the program, pictures included) and the box
// "О программе" with the version, the libraries and their licences.
#pragma once

#include <QDialog>
#include <QString>

class QTextBrowser;
class QUrl;

namespace fa::window {

// The window's title and the resource path of the guide.
extern const char* const kGuideCaption;
extern const char* const kGuideSource;

// A window of its own, not modal, that shows the guide and the documents it
// links to (the batch reference, the notes); a link out of the program opens
// in the system's browser.
class THelpWindow : public QDialog {
 public:
  explicit THelpWindow(QWidget* parent = nullptr);
  // Back to the guide's first page.
  void ShowGuide();
  QTextBrowser* Browser() const { return browser_; }

 private:
  void Open(const QUrl& url);
  QTextBrowser* browser_ = nullptr;
};

// The text of "О программе" (rich text): the program, its version, what it
// computes, and each library it is built with, its version here and licence.
QString AboutText();

}  // namespace fa::window
