// Full-screen windows of this program against the desktop's panels. A window
// manager keeps a full-screen window over its panels and taskbars only while
// the window has the focus; some (xfwm4, icewm) no longer do once a window
// transient for it has it, a dialog shown over the board. So once a window it
// owns, at any depth, comes up (one not full screen itself, which covers the
// panels on its own), a full-screen window that is not stay-on-top asks to
// be kept above the panels until it hides: _NET_WM_STATE_ABOVE, which such
// window managers stack over their docks, and the _WIN_LAYER above the dock
// layer, which icewm reads.
#pragma once

namespace win {

// From now on, for the top-level windows of this program. Idempotent; needs
// a Qt GUI application.
void KeepFullScreenWindowsOverPanels();

}  // namespace win
