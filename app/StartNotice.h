#pragma once

class TMainForm;
class TRecoveryJournal;

// At the start: finishes the saves an ended run left unfinished, brings back the post its
// journal holds, and tells the user over the editing area what came of both. Nothing found,
// nothing told.
void RestoreAndTell(TMainForm& Form, TRecoveryJournal& Journal);
