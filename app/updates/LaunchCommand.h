#pragma once

class QWidget;

namespace corvane {

// `corvane --version`: prints "Corvane <version> (<build>)" and returns the exit code, without
// a window or anything else that could fail before it. Updates run it on a new build to show
// that the build starts here.
int printVersion();

// The launcher, before the application object exists: when this program is an installed
// version that should start the current one, it starts it and waits for it to end, then ends
// with its exit status (this function then does not return); when the current one could not
// start or ended before reaching its window, it goes back to this one and returns.
void startCurrentVersion(char **argv);

// Tells the launcher, once `window` is first on screen, that this version reached its window.
void noteWhenShown(QWidget *window);

} // namespace corvane
