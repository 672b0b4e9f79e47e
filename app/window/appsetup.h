// What the window's program sets on its application object before the window
// opens.
#pragma once

class QApplication;

namespace fa::window {

// The application's name, desktop entry and icon, and the toolkit's own
// Russian texts (standard dialogs and buttons). No display name is set: the
// window system would show it after every window's caption.
void SetUpApplication(QApplication& app);

// Loads the toolkit's Russian translations (qtbase_ru.qm of the toolkit's
// translations folder) into the application; false when they are not
// installed (the dialogs then keep the toolkit's English texts).
bool InstallRussianQtTranslations(QApplication& app);

}  // namespace fa::window
