#pragma once

#include <QLoggingCategory>
#include <QUrl>

namespace corvane {

// What updates note: each refused feed, entry, archive or build and why, and a version the
// launcher went back from, as warnings that show unless silenced ("corvane.updates.warning=false"
// in QT_LOGGING_RULES); feeds that could not be reached only with "corvane.updates.info=true".
// Addresses are logged without their query, and never a key or a signature.
Q_DECLARE_LOGGING_CATEGORY(updatesLog)

// An address as the log may show it: no user, password, query or fragment.
QString loggable(const QUrl &url);

} // namespace corvane
