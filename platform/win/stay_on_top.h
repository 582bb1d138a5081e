// Stay-on-top windows of this program against the windows of other programs,
// as the system stacks them: a top-most window stays above every window that
// is not top-most, a full-screen one included, and below a top-most one shown
// later (a curtain).
//
// An EWMH window manager stacks a focused full-screen window above its ABOVE
// layer, whatever program it belongs to, but keeps a window above the window
// it is transient for. So a stay-on-top window of this program that another
// program's full-screen, not stay-on-top window covers declares itself
// transient for that window (a utility window, which every window manager
// lifts into its owner's layer) for as long as that window is up. Without a
// window manager such a window goes back just above any window of another
// program that is not stay-on-top and came over it.
#pragma once

namespace win {

// From now on, for every stay-on-top top-level window of this program that
// no window of its own owns. Idempotent; needs a Qt GUI application on xcb.
void KeepStayOnTopWindowsAbove();

}  // namespace win
