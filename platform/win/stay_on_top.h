// Stay-on-top windows of this program against the windows of other programs,
// as the system stacks them: a top-most window stays above every window that
// is not top-most, a full-screen one included. An on-screen keyboard stays
// above another program's full-screen surface (a board, an annotation
// overlay) too, and only a full-screen window shown over such a surface (a
// curtain, transient for the window it blanks) covers it.
//
// An EWMH window manager stacks a focused full-screen window above its ABOVE
// layer, whatever program it belongs to, but keeps a window above the window
// it is transient for. So a stay-on-top window of this program declares
// itself transient for the highest such surface for as long as it is up (a
// utility window, which every window manager lifts into its owner's layer,
// taking no focus from it). Without a window manager it goes back just above
// any such surface, and any window of another program that is not
// stay-on-top, that came over it.
#pragma once

namespace win {

// From now on, for every stay-on-top top-level window of this program that
// no window of its own owns. Idempotent; needs a Qt GUI application on xcb.
void KeepStayOnTopWindowsAbove();

}  // namespace win
