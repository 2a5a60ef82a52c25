#pragma once

#include <string>

// Why the X display named by DISPLAY cannot be used, naming the display it tried, or empty
// when a connection opens. The trial connection stays open until the process ends: were it
// the server's last client, closing it could make the server reset and refuse GLUT's own
// connection just after. Kept apart from the fixture because Xlib's `Window` type would hide
// the program's Window class.
std::string displayFailure();
