// The quotation that carries the date and time, in the user's regional formats.

#pragma once

#include <QDateTime>
#include <functional>

#include "EditorOperations.h"
#include "Framing.h"
#include "RegionalFormats.h"

// The local clock: the current date and time.
using TClock = std::function<QDateTime()>;

// A quotation stamped with the date and the time, each from its own reading of the clock,
// date first. Framing mode puts the stamp and the quotation's opening tag before the
// selection; line mode reads the caret's line first and inserts stamp and empty quotation.
void RunDatedQuote(TEditorOperations& Editor, const TFrameString& Frame,
                   const TRegionalFormats& Formats, const TClock& Clock);
