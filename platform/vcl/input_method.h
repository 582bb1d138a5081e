// The desktop's input method, for the text controls: the word it is
// composing in a control, and the engine a control asks for while it has
// the focus.
#pragma once
#include "platform/vcl/sysutils.h"

class QTextEdit;

namespace vcl {

// Puts the word an input method is composing in `edit` (the preedit it
// shows there, not yet confirmed) into the text at its place, as confirmed,
// so that what reads or leaves the text has the word the person sees, and
// no decoration of the composition is left to be drawn. The input method is
// asked to commit it when it serves `edit` (which has the focus); when it
// has not handed the word over on return, the word shown is put in here
// and the input method reset, so that it never comes a second time.
// Nothing for an edit that shows no composition.
void CommitComposition(QTextEdit* edit);

// Switching the engine of the desktop's input method framework: "ibus
// engine" for IBus, "fcitx5-remote" (else "fcitx-remote") for Fcitx, the
// framework being the one $QT_IM_MODULE names, else the one of $XMODIFIERS
// ("@im=..."). The framework's commands run in the background, one after
// another in the order asked for.
//
// Switches to the engine `name` (GBK). The engine active before is asked of
// the framework first ("ibus engine", "fcitx5-remote -n") and kept, once
// for any number of takes until the next give-back. False, and nothing
// asked, for an empty name or when no framework is named.
bool TakeInputMethod(const AnsiString& name);

// Switches back to the engine kept by the takes since the last give-back;
// nothing when none was taken or the framework named none.
void GiveBackInputMethod();

// Waits, at most `ms` milliseconds, until every command asked for has run:
// for a control that ends with the program.
void FinishInputMethodRequests(int ms);

}  // namespace vcl
