// Mouse capture for the windows of this process: while a window holds it,
// every mouse event that reaches a window of the process goes to that window
// instead, whichever window lies under the pointer. Which window gets an
// event is decided when the program handles it, so an event that comes
// after the capture ends (a press arriving together with the move that ends
// it, as pens and touch boards send them) goes to the window under the
// pointer. Over other programs' windows the holder gets input only while a
// button pressed on this process's windows is down. Input for a menu or a
// modal window stays theirs. The class library's windows turn captured
// events into client messages without a hit test.
#pragma once
#include "platform/windef.h"

// h (a native Qt window of this process, on the GUI thread) takes the
// capture; the window losing it gets WM_CAPTURECHANGED (lParam = h). Returns
// the window that held it, 0 for none or when h cannot take it.
HWND SetCapture(HWND h);
// FALSE when no window of this process holds the capture.
BOOL ReleaseCapture();
// The window holding the capture, 0 for none.
HWND GetCapture();
