#pragma once

#include <QString>

namespace corvane {

class Store;

// The plain-text report the help menu copies for support: versions, system, processor,
// connection and counts. It holds no token, key or path of the user's files.
namespace Diagnostics {

struct System {
    QString distribution; // name and version, as the distribution gives them
    QString cpuinfo; // the text of /proc/cpuinfo
    bool automatic = false; // found updates install without asking ("Instalarlas solas")
};

QString report(const Store &store, const System &system);
// The report for this computer.
QString report(const Store &store);

// The processor's model from /proc/cpuinfo's text; empty when it names none.
QString processor(const QString &cpuinfo);

} // namespace Diagnostics

} // namespace corvane
