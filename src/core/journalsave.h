#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/dialogs.h"

// The journal's text handed over piece by piece: the source calls write with
// each piece in order (lines and their breaks), so a large journal is written
// out without first being joined into one string.
using TJournalWriter = std::function<void(std::string_view)>;
using TJournalPieces = std::function<void(const TJournalWriter& write)>;

// Saves the journal text (lines separated by CR LF, as the memo holds it):
// nothing for an empty journal; otherwise the dialog (filter
// "Memo string files (*.txt)|*.TXT"), the ".txt" rule, the replace question and
// the error box when writing fails, all shown through dialogs.
void SaveJournal(TSaveDialog& dialog, const std::string& journalText, IDialogs& dialogs);
// The same for a journal given in pieces; empty says that it has no text.
void SaveJournal(TSaveDialog& dialog, bool empty, const TJournalPieces& pieces, IDialogs& dialogs);
// The writing half: true on success, the error box otherwise.
bool SaveJournalFile(const std::string& fileName, const std::string& journalText,
                     IDialogs& dialogs);
bool SaveJournalFile(const std::string& fileName, const TJournalPieces& pieces, IDialogs& dialogs);
