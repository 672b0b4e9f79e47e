// fourier-approx: the window of the tool.
#include <QApplication>
#include <clocale>

#include "numtext/numtext.h"
#include "appsetup.h"
#include "base/cleanup.h"
#include "base/dialogs.h"
#include "qtdialogs.h"
#include "unit1.h"

using namespace fa::base;
using namespace fa::numtext;
using namespace fa::window;

namespace {
TForm1* gForm = nullptr;
// Boxes belong to the modal window on top, else to the window the user works
// in (the main window or the convergence window), so that it stays in front.
QWidget* DialogParent() {
  if (QWidget* w = QApplication::activeModalWidget()) return w;
  if (QWidget* w = QApplication::activeWindow()) return w;
  return gForm;
}
}  // namespace

int main(int argc, char** argv) {
  // The toolkit's messages never land in a file when the caller closed a
  // standard stream.
  HoldClosedStandardDescriptors();
  QApplication app(argc, argv);
  SetUpApplication(app);
  // The user's decimal separator, read once. QApplication has set the whole
  // process locale from the environment; numbers are not written through it.
  SetDecimalSeparator(DecimalSeparatorFromEnvironment());
  std::setlocale(LC_NUMERIC, "C");
  // A journal save under way when the window is killed leaves no temporary
  // file behind; a full disk is a failed save, not an end without a word.
  InstallCleanupOnSignals(false);

  TQtDialogs dialogs(&DialogParent);

  int rc = 0;
  {
    TForm1 form(dialogs);
    gForm = &form;
    form.CenterOnScreen();
    form.show();
    form.CenterOnScreen();
    rc = app.exec();
    gForm = nullptr;
  }
  return rc;
}
