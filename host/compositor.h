#pragma once

// Whether a compositing manager draws the desktop, so a window may be translucent. Wayland always
// composites; on X11 a compositor owns the _NET_WM_CM_S selection of the screen.
bool compositorRunning();
