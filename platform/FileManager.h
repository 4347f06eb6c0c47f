#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

namespace corvane::platform {

// Shows a file or folder selected in the desktop's file manager, through the
// org.freedesktop.FileManager1 ShowItems call, when the session bus has that service
// running or can start it; elsewhere opens the folder that holds the item. Nothing
// blocks on the bus: the caller may drop the task and go on.
QCoro::Task<> showInFileManager(QString path);

} // namespace corvane::platform
