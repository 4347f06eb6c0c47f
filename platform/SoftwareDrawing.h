#pragma once

namespace corvane::platform {

// Keeps the desktop's OpenGL driver out of the application: every window, pages included, is
// drawn in software. Call before the application object exists. Respects a
// QT_XCB_GL_INTEGRATION the user set.
void drawWithoutOpenGL();

} // namespace corvane::platform
