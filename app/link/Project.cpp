/*
 * Turns the plain strings of a project's data into what the interface shows: labels for a pull
 * request, a repository's address, the levels of a folder path and a picture's key. The methods
 * are const and compute their result afresh from the fields on each call. A value that has no
 * label or address comes back as none, which callers such as summary() leave out.
 */
#include "link/Project.h"

#include <QCoreApplication>
#include <QStringList>

namespace corvane {

namespace {

bool isOpen(const QString &state)
{
    return state == u"open" || state == u"draft";
}

} // namespace

QString PullRequest::stateLabel() const
{
    if (state == u"open")
        return tr("Abierto");
    if (state == u"draft")
        return tr("Borrador");
    if (state == u"merged")
        return tr("Fusionado");
    // Every other state, an unknown or empty one included, reads as closed.
    return tr("Cerrado");
}

std::optional<QString> PullRequest::checksLabel() const
{
    if (checks == u"passing")
        return tr("Pasan");
    if (checks == u"failing")
        return tr("Fallan");
    if (checks == u"pending")
        return tr("En curso");
    // Absent checks and unknown values alike have no label.
    return std::nullopt;
}

std::optional<QString> PullRequest::reviewLabel() const
{
    if (review == u"approved")
        return tr("Aprobado");
    if (review == u"changes_requested")
        return tr("Piden cambios");
    if (review == u"review_required")
        return tr("Falta revisión");
    return std::nullopt;
}

bool PullRequest::failing() const
{
    // A merged or closed request with failing checks gives false here, though checksLabel() still
    // names them.
    return isOpen(state) && checks == u"failing";
}

bool PullRequest::changesRequested() const
{
    return isOpen(state) && review == u"changes_requested";
}

QString PullRequest::summary() const
{
    QStringList parts{QStringLiteral("PR #%1").arg(number), stateLabel()};
    // The label is lower-cased because it follows "Checks: " in the middle of a line; the review's
    // stands as a part of its own and keeps its capital.
    if (const auto label = checksLabel())
        parts << QStringLiteral("Checks: ") + label->toLower();
    if (const auto label = reviewLabel())
        parts << *label;
    return parts.join(QStringLiteral(" · "));
}

std::optional<QUrl> RepoStatus::page() const
{
    if (!github)
        return std::nullopt;
    // Appended unescaped: a text that is no valid address gives no page rather than a wrong one.
    QUrl url(QStringLiteral("https://github.com/") + *github, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

qsizetype Folder::depth() const
{
    return name.count(u'/');
}

QList<QString> Folder::ancestors() const
{
    // Skipping empty parts makes "/a//b/" count as "a/b".
    const QStringList pieces = name.split(u'/', Qt::SkipEmptyParts);
    QList<QString> result;
    // Stops before the full path, so "a/b/c" gives "a" and "a/b", and a single level gives
    // nothing.
    for (qsizetype k = 1; k < pieces.size(); ++k)
        result << pieces.first(k).join(u'/');
    return result;
}

QString Folder::title(const QString &path)
{
    const QStringList pieces = path.split(u'/', Qt::SkipEmptyParts);
    // "a/b/" gives "b"; "/" has no pieces and comes back as it is.
    return pieces.isEmpty() ? path : pieces.last();
}

std::optional<QString> Project::logoKey() const
{
    // The "/image/" level keeps the two sources apart: for id "p1" and value "x", an image gives
    // "p1/image/x" and a logo "p1/x".
    if (image)
        return id + QStringLiteral("/image/") + *image;
    if (logo)
        return id + QLatin1Char('/') + *logo;
    return std::nullopt;
}

} // namespace corvane
