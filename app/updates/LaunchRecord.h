#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

// What the install remembers between starts, in a small file beside its versions: the version
// being tried and how many of its starts never reached the window, the versions that did not
// run here (never offered again), and a return to the previous version not yet told.
struct LaunchRecord {
    QString trying; // the version the launcher starts without knowing that it works
    int tries = 0; // its starts since it was installed that have not reached the window
    QStringList refused;
    QString wentBackFrom; // set when the launcher went back; cleared once the user was told
    QString wentBackTo;

    // An unreadable or missing file reads as an empty record.
    static LaunchRecord read(const QString &file);
    // Replaces the file in one step, flushed to disk.
    bool write(const QString &file) const;

    void refuse(const QString &version);

    friend bool operator==(const LaunchRecord &, const LaunchRecord &) = default;
};

} // namespace corvane
