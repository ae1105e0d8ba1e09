// What the start and the journal tell the user in the notice: saves finished, a post
// restored, a journal that cannot be written, a folder of another user in the way.

#pragma once

class TMainForm;
class TPersonalDictionary;
class TRecoveryJournal;

// At the start: finishes the saves an ended run left unfinished, brings back the post its
// journal holds, and tells the user over the editing area what came of both, and that no
// journal is kept where a folder of another user stands in its way. Nothing found, nothing
// told.
void RestoreAndTell(TMainForm& Form, TRecoveryJournal& Journal);

// Tells the user when the file of their own words is left as it was found (it cannot be
// read whole), so that the words they add now last for this run only.
void TellWordsLeftAlone(TMainForm& Form, const TPersonalDictionary& Personal);

// Tells the user, from now on, when the journal cannot be written (the post would then not
// come back after a crash) and when it can be again.
void TellJournalWrites(TMainForm& Form, TRecoveryJournal& Journal);
