#pragma once

#include <QString>
#include <QUrl>

namespace corvane {

// The maker's web site; help, release notes and the runner's install guide live under it.
QUrl makerSite(const QString &path = {});

} // namespace corvane
