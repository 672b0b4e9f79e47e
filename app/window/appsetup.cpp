/*
 * Gives the application object its identity and installs the toolkit's Russian texts, whose
 * absence does not stop the start.
 */
#include "appsetup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "glyphs.h"

namespace fa::window {

bool InstallRussianQtTranslations(QApplication& app) {
  // Owned by the application, which keeps it for its whole life.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    // Deleted at once, or the unused translator would stay a child of the application until its
    // end.
    delete translator;
    return false;
  }
  QApplication::installTranslator(translator);
  return true;
}

void SetUpApplication(QApplication& app) {
  QApplication::setApplicationName(QStringLiteral("fourier-approx"));
  QApplication::setDesktopFileName(QStringLiteral("fourier-approx"));
  QApplication::setWindowIcon(AppIcon());
  InstallRussianQtTranslations(app);
}

}  // namespace fa::window
