#include "platform/Defaults.h"

#include "platform/DiskSync.h"
#include "platform/SettingsSalvage.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>

#include <unistd.h>

namespace corvane::platform {

namespace {

// QSettings keeps INI values as text once they have been read back from the
// file, so every typed read converts strictly and falls back on failure.
bool toBoolean(const QVariant &value, bool *ok)
{
    if (value.typeId() == QMetaType::Bool) {
        *ok = true;
        return value.toBool();
    }
    const QString text = value.toString().trimmed().toLower();
    *ok = text == u"true" || text == u"false" || text == u"1" || text == u"0";
    return text == u"true" || text == u"1";
}

// How long a record rewritten often waits for the next rewrite before the file gets it.
constexpr int soonMs = 1000;

Q_LOGGING_CATEGORY(defaultsLog, "corvane.defaults", QtWarningMsg)

// An unused name beside `path` that says when its copy was set aside:
// "Corvane.damaged-20250131-142205.ini".
QString asideName(const QFileInfo &path)
{
    const QString stem = path.absolutePath() + u'/' + path.completeBaseName() + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = stem + QStringLiteral(".ini");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = stem + u'-' + QString::number(n) + QStringLiteral(".ini");
    return name;
}

// Keeps the file at `path` whole under `aside`, on disk before the caller replaces it: a second
// name for the same file where the file system allows, else a copy.
bool keepAside(const QString &path, const QString &aside)
{
    const bool kept = ::link(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0
        || QFile::copy(path, aside);
    return kept && syncToDisk(aside) && syncToDisk(QFileInfo(aside).absolutePath());
}

bool replace(const QString &path, const QByteArray &contents)
{
    // The new contents are flushed to disk before they are renamed over the old ones.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.commit()
        && syncToDisk(QFileInfo(path).absolutePath());
}

// A file with lines that QSettings could not have written is kept aside and replaced with the
// lines that still read: read as it is, a line's open quote would carry every entry after it
// away, and the next write would lose them for good.
void setAsideIfDamaged(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray contents = file.readAll();
    file.close();
    const SettingsSalvage salvage = SettingsSalvage::of(contents);
    if (salvage.damagedLines == 0)
        return;
    const QString aside = asideName(QFileInfo(path));
    if (!keepAside(path, aside)) {
        qCWarning(defaultsLog).noquote() << "the settings file" << path << "is damaged and could not be kept aside";
        return;
    }
    if (!replace(path, salvage.readable)) {
        qCWarning(defaultsLog).noquote() << "the settings file" << path << "is damaged; kept aside as" << aside
                                         << "but not replaced with what still reads";
        return;
    }
    qCWarning(defaultsLog).noquote() << "the settings file" << path << "had" << salvage.damagedLines
                                     << "damaged lines; kept aside as" << aside << "and read without them";
}

} // namespace

Defaults::Defaults(const QString &path)
{
    open(path);
    m_soonTimer.setSingleShot(true);
    m_soonTimer.setInterval(soonMs);
    connect(&m_soonTimer, &QTimer::timeout, this, &Defaults::writeSoonValues);
}

Defaults::~Defaults() = default;

Defaults &Defaults::shared()
{
    static Defaults *instance = new Defaults(defaultFileName());
    return *instance;
}

QString Defaults::defaultFileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Corvane/Corvane.ini");
}

void Defaults::useFile(const QString &path)
{
    sync();
    open(path);
}

void Defaults::open(const QString &path)
{
    setAsideIfDamaged(path);
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

QString Defaults::fileName() const
{
    return m_settings->fileName();
}

bool Defaults::contains(const QString &key) const
{
    return m_soon.contains(key) || m_settings->contains(key);
}

QVariant Defaults::raw(const QString &key) const
{
    const auto soon = m_soon.constFind(key);
    return soon != m_soon.cend() ? *soon : m_settings->value(key);
}

QString Defaults::string(const QString &key, const QString &fallback) const
{
    const QVariant value = raw(key);
    if (!value.isValid() || value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QByteArray)
        return fallback;
    return value.toString();
}

bool Defaults::boolean(const QString &key, bool fallback) const
{
    bool ok = false;
    const bool result = toBoolean(raw(key), &ok);
    return ok ? result : fallback;
}

int Defaults::integer(const QString &key, int fallback) const
{
    bool ok = false;
    const int result = raw(key).toString().trimmed().toInt(&ok);
    return ok ? result : fallback;
}

double Defaults::number(const QString &key, double fallback) const
{
    bool ok = false;
    const double result = raw(key).toString().trimmed().toDouble(&ok);
    return ok ? result : fallback;
}

QStringList Defaults::stringList(const QString &key, const QStringList &fallback) const
{
    const QVariant value = raw(key);
    // The INI format writes a one-element list as a plain value.
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QString)
        return value.toStringList();
    if (value.typeId() == QMetaType::QVariantList)
        return value.toStringList();
    return fallback;
}

QByteArray Defaults::bytes(const QString &key, const QByteArray &fallback) const
{
    const QVariant value = raw(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : fallback;
}

QJsonValue Defaults::json(const QString &key, const QJsonValue &fallback) const
{
    const QVariant value = raw(key);
    if (value.typeId() != QMetaType::QString)
        return fallback;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(value.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return fallback;
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

void Defaults::write(const QString &key, const QVariant &value)
{
    m_soon.remove(key);
    m_settings->setValue(key, value);
    emit changed(key);
}

void Defaults::setString(const QString &key, const QString &value)
{
    write(key, value);
}
void Defaults::setBoolean(const QString &key, bool value)
{
    write(key, value);
}
void Defaults::setInteger(const QString &key, int value)
{
    write(key, value);
}
void Defaults::setNumber(const QString &key, double value)
{
    write(key, value);
}
void Defaults::setStringList(const QString &key, const QStringList &value)
{
    write(key, value);
}
void Defaults::setBytes(const QString &key, const QByteArray &value)
{
    write(key, value);
}

void Defaults::setJson(const QString &key, const QJsonValue &value)
{
    const QJsonDocument document = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    write(key, QString::fromUtf8(document.toJson(QJsonDocument::Compact)));
}

void Defaults::remove(const QString &key)
{
    m_soon.remove(key);
    m_settings->remove(key);
    emit changed(key);
}

void Defaults::setStringListSoon(const QString &key, const QStringList &value)
{
    m_soon.insert(key, value);
    // The first change of a quiet spell starts the wait; the ones during it only replace the value.
    if (!m_soonTimer.isActive())
        m_soonTimer.start();
    emit changed(key);
}

void Defaults::writeSoonValues()
{
    m_soonTimer.stop();
    for (auto it = m_soon.cbegin(); it != m_soon.cend(); ++it)
        m_settings->setValue(it.key(), it.value());
    m_soon.clear();
}

void Defaults::sync()
{
    writeSoonValues();
    m_settings->sync();
}

} // namespace corvane::platform
