#pragma once

#include <string>

#include "base/dialogs.h"

// Saves the journal text (lines separated by CR LF, as the memo holds it):
// nothing for an empty journal; otherwise the dialog (filter
// "Memo string files (*.txt)|*.TXT"), the ".txt" rule, the replace question and
// the error box when writing fails.
void SaveJournal(TSaveDialog& dialog, const std::string& journalText);
// The writing half: true on success, the error box otherwise.
bool SaveJournalFile(const std::string& fileName, const std::string& journalText);
