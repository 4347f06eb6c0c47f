/*
 * Keeps the runner's list of projects: each is a JSON record that gets saved, plus a logo, working
 * folders and git state that are read back from disk. Callers name a project by id; edits change
 * its record and emit changed(true), while rescans that find new derived data emit changed(false).
 * A refresh runs scan() first and then asks git::readState for each repository, whose answers find
 * the project again by id. Calls that replace or drop a picture return the old file's path and
 * leave the file in place, so it can outlive the save of the new record.
 */
#include "runner/ProjectRegistry.h"

#include "runner/DurableFile.h"
#include "runner/Git.h"
#include "runner/Home.h"
#include "runner/Json.h"
#include "runner/WireKeys.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace corvane::runner {

namespace {

const QString kImage = QStringLiteral("image");

// Logo files a project may carry, in the order they are looked for.
const QStringList logoNames{QStringLiteral("logo.png"), QStringLiteral("icon.png"), QStringLiteral(".github/logo.png"),
                            QStringLiteral("assets/logo.png"), QStringLiteral("public/logo.png")};

// Only the eight signature bytes are compared; the picture itself is not decoded.
bool isPng(const QByteArray &bytes)
{
    return bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
}

// The absolute path with links resolved, or empty when it is no existing directory. Two spellings
// of one directory give the same string, which add() needs to spot known projects and
// resolveFolder() to compare prefixes.
QString canonicalDirectory(const QString &path)
{
    // cleanPath works on the text alone, so "/p/link/.." becomes "/p" before any link is followed,
    // wherever "link" points.
    const QFileInfo info(QDir::cleanPath(path));
    return info.isDir() ? info.canonicalFilePath() : QString();
}

} // namespace

// With a refreshMs of zero or less the timer never starts, and projects are refreshed only when a
// call asks for it.
ProjectRegistry::ProjectRegistry(const Home &home, int refreshMs, QObject *parent) : QObject(parent), m_home(home)
{
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&ProjectRegistry::refresh));
    if (refreshMs > 0)
        m_timer.start(refreshMs);
}

// Replaces the whole list. Records without an id or a path are dropped; the others keep all their
// keys, known here or not. The path need not exist, so a project whose folder is missing stays in
// the list.
void ProjectRegistry::load(const QJsonArray &saved)
{
    m_projects.clear();
    for (const QJsonValue &value : saved) {
        const QJsonObject record = value.toObject();
        if (record.value(key::id).toString().isEmpty() || record.value(key::path).toString().isEmpty())
            continue;
        Project project{record, {}, {}, {}};
        // A record without a name takes the last part of its path: "/src/site" gives "site".
        if (!record.value(key::name).isString())
            project.record.insert(key::name, QFileInfo(record.value(key::path).toString()).fileName());
        // Scanned before it joins the list, so that the refresh below normally finds the same
        // folders and logo and has only git state to report.
        scan(project);
        m_projects.append(project);
    }
    refresh();
}

// Deletes every file in the images folder that no record points to, so it must run after load():
// with an empty list it would remove them all. Nor should it run between a picture change and its
// save, when the saved record still names the old file. Paths are compared as text, so imagePath()
// has to give them in absolute form.
void ProjectRegistry::removeUnusedImages() const
{
    QSet<QString> used;
    for (const Project &project : m_projects)
        if (project.record.contains(kImage))
            used.insert(imagePath(project));
    const QDir images(m_home.folder(QStringLiteral("images")));
    for (const QFileInfo &file : images.entryInfoList(QDir::Files | QDir::Hidden))
        if (!used.contains(file.absoluteFilePath()))
            QFile::remove(file.absoluteFilePath());
}

QJsonArray ProjectRegistry::saved() const
{
    QJsonArray list;
    for (const Project &project : m_projects)
        list.append(project.record);
    return list;
}

// The saved record with the derived data laid over a copy of it. Empty values are left out rather
// than sent empty, and "is_git" is asked of the disk at each call instead of being remembered.
QJsonObject ProjectRegistry::wire(const Project &project) const
{
    QJsonObject object = project.record;
    const QString path = project.record.value(key::path).toString();
    object.insert(QStringLiteral("is_git"), git::isRepository(path));
    if (!project.repo.isEmpty())
        object.insert(QStringLiteral("repo"), project.repo);
    if (!project.folders.isEmpty())
        object.insert(QStringLiteral("folders"), project.folders);
    if (!project.logo.isEmpty())
        object.insert(QStringLiteral("logo"), project.logo);
    return object;
}

QJsonArray ProjectRegistry::snapshot() const
{
    QJsonArray list;
    for (const Project &project : m_projects)
        list.append(wire(project));
    return list;
}

int ProjectRegistry::indexOf(const QString &id) const
{
    for (int i = 0; i < m_projects.size(); ++i)
        if (m_projects[i].record.value(key::id).toString() == id)
            return i;
    return -1;
}

// notFound must not return, since the line after it would index the list with -1. The reference
// holds only until the list gains or loses a project.
ProjectRegistry::Project &ProjectRegistry::at(const QString &id)
{
    const int index = indexOf(id);
    if (index < 0)
        notFound(QStringLiteral("No existe ese proyecto."));
    return m_projects[index];
}

const ProjectRegistry::Project &ProjectRegistry::at(const QString &id) const
{
    return const_cast<ProjectRegistry *>(this)->at(id);
}

QString ProjectRegistry::path(const QString &id) const
{
    return at(id).record.value(key::path).toString();
}

bool ProjectRegistry::isGit(const QString &id) const
{
    return git::isRepository(path(id));
}

// An empty folder means the project's root. The prefix is compared with its closing slash: for the
// root "/p/app", the folder "../app-old" resolves to "/p/app-old", which starts with "/p/app" but
// not with "/p/app/", and is refused.
QString ProjectRegistry::resolveFolder(const QString &id, const QString &folder) const
{
    const QString root = canonicalDirectory(path(id));
    // Putting the root in front makes "/etc" mean a folder "etc" of the project. When the
    // project's directory is gone, root is empty and this resolves from "/" instead, which is why
    // the test below refuses an empty root.
    const QString resolved = canonicalDirectory(root + u'/' + folder);
    // The folder must stay inside the project, whatever "..", links or "/" it holds.
    if (root.isEmpty() || resolved.isEmpty() || !(resolved == root || resolved.startsWith(root + u'/')))
        badRequest(QStringLiteral("«%1» no es una carpeta del proyecto.").arg(excerpt(folder)));
    return resolved;
}

// Works in two passes: every path is checked before any project is created, so one bad path leaves
// the list as it was. The ids come back in the order of the paths, those of projects already known
// included.
QStringList ProjectRegistry::add(const QStringList &paths)
{
    QStringList canonicalPaths;
    for (const QString &rawPath : paths) {
        QString path = rawPath.trimmed();
        if (path.startsWith(u'~'))
            path = QDir::homePath() + path.mid(1);
        const QString canonical = canonicalDirectory(path);
        // A relative path would have been resolved against the runner's own working directory, so
        // it is refused even when that gave a real directory.
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || canonical.isEmpty())
            badRequest(QStringLiteral("«%1» no es una carpeta.").arg(excerpt(rawPath)));
        canonicalPaths << canonical;
    }
    QStringList ids;
    QStringList added;
    // The search covers projects appended earlier in this same loop, so a directory given twice
    // yields the same id twice and one project.
    for (const QString &canonical : std::as_const(canonicalPaths)) {
        const auto known = std::find_if(m_projects.cbegin(), m_projects.cend(), [&](const Project &project) {
            return project.record.value(key::path).toString() == canonical;
        });
        if (known != m_projects.cend()) {
            ids << known->record.value(key::id).toString();
            continue;
        }
        Project project;
        project.record = {{key::id, newId()}, {key::name, QFileInfo(canonical).fileName()}, {key::path, canonical}};
        scan(project);
        m_projects.append(project);
        ids << project.record.value(key::id).toString();
        added << ids.last();
    }
    if (added.isEmpty())
        return ids;
    // Announced once for the whole batch, before the git state of the new projects is asked for;
    // that arrives later as changed(false).
    emit changed(true);
    for (const QString &id : std::as_const(added))
        refresh(id);
    return ids;
}

// A field that the body lacks keeps its value.
void ProjectRegistry::patch(const QString &id, const QJsonObject &body)
{
    Project &project = at(id);
    // Everything is checked before anything changes.
    const auto name = optionalString(body, key::name);
    const auto color = optionalString(body, QStringLiteral("color"));
    const auto icon = optionalString(body, QStringLiteral("icon"));
    const auto browser = optionalString(body, QStringLiteral("browser"));
    if (name && name->trimmed().isEmpty())
        badRequest(QStringLiteral("El nombre no puede quedar vacío."));
    if (browser && *browser != QLatin1String("default") && *browser != QLatin1String("on")
        && *browser != QLatin1String("off"))
        badRequest(QStringLiteral("«browser» debe ser \"default\", \"on\" u \"off\"."));

    QJsonObject &record = project.record;
    if (name)
        record.insert(key::name, name->trimmed());
    // An empty colour or icon goes back to the automatic one.
    if (color)
        setOrRemove(record, QStringLiteral("color"), color->isEmpty() ? std::nullopt : color);
    if (icon)
        setOrRemove(record, QStringLiteral("icon"), icon->isEmpty() ? std::nullopt : icon);
    // Three choices are stored in a key that may be missing: "on" is true, "off" is false, and
    // "default" is no key at all.
    if (browser) {
        if (*browser == QLatin1String("default"))
            record.remove(QStringLiteral("browser"));
        else
            record.insert(QStringLiteral("browser"), *browser == QLatin1String("on"));
    }
    record = compacted(record);
    emit changed(true);
}

QString ProjectRegistry::remove(const QString &id)
{
    const Project &project = at(id);
    // Worked out before removeAt, which ends the life of what `project` refers to.
    const QString image = project.record.contains(kImage) ? imagePath(project) : QString();
    m_projects.removeAt(indexOf(id));
    emit changed(true);
    return image;
}

// The name joins the project's id and the picture's own: id "a1" with image "b2" gives
// "a1-b2.png". A new picture therefore never overwrites the one before it.
QString ProjectRegistry::imagePath(const Project &project) const
{
    return m_home.folder(QStringLiteral("images")) + u'/' + project.record.value(key::id).toString() + u'-'
        + project.record.value(kImage).toString() + QStringLiteral(".png");
}

// A picture set by setImage() goes before the logo found in the project's folder. If its file
// cannot be read the answer is "not found", without falling back to that logo.
QByteArray ProjectRegistry::logo(const QString &id) const
{
    const Project &project = at(id);
    QString file;
    if (project.record.contains(kImage))
        file = imagePath(project);
    else if (!project.logo.isEmpty())
        file = project.record.value(key::path).toString() + u'/' + project.logo;
    QFile image(file);
    if (file.isEmpty() || image.size() > maxImageBytes || !image.open(QIODevice::ReadOnly))
        notFound(QStringLiteral("Este proyecto no tiene imagen."));
    return image.readAll();
}

// The file is written first and the record changed after, so a failed write leaves the project as
// it was. Returns the path of the picture replaced, or an empty string when there was none.
QString ProjectRegistry::setImage(const QString &id, const QByteArray &png)
{
    Project &project = at(id);
    if (!isPng(png))
        badRequest(QStringLiteral("La imagen debe ser un PNG."));
    if (png.size() > maxImageBytes)
        badRequest(QStringLiteral("La imagen es demasiado grande (el máximo son 2 MB)."));
    const QString previous = project.record.contains(kImage) ? imagePath(project) : QString();
    // Under a name of its own, so that the old picture stays whole until the change is saved.
    Project replaced = project;
    // The new name goes into a copy, from which imagePath() derives the new file's path while
    // `project` still names the old one.
    replaced.record.insert(kImage, newId());
    if (QString error; !writeDurably(imagePath(replaced), png, &error)) {
        qWarning("corvane-runner: cannot save a picture: %s", qPrintable(error));
        throw changeNotSaved();
    }
    project = replaced;
    emit changed(true);
    return previous;
}

QString ProjectRegistry::removeImage(const QString &id)
{
    Project &project = at(id);
    if (!project.record.contains(kImage))
        return {};
    const QString image = imagePath(project);
    project.record.remove(kImage);
    emit changed(true);
    return image;
}

// Without a folder the action runs in the project's root. The action and the directory are both
// checked before git is run.
void ProjectRegistry::runGit(const QString &id, const QString &action, const std::optional<QString> &folder)
{
    const QString directory = folder ? resolveFolder(id, *folder) : path(id);
    QStringList arguments;
    // With --ff-only, a pull whose branches have diverged fails instead of creating a merge
    // commit.
    if (action == QLatin1String("pull"))
        arguments = {QStringLiteral("pull"), QStringLiteral("--ff-only")};
    else if (action == QLatin1String("fetch"))
        arguments = {QStringLiteral("fetch"), QStringLiteral("--prune")};
    else if (action == QLatin1String("push"))
        arguments = {QStringLiteral("push")};
    else
        badRequest(QStringLiteral("«action» debe ser \"pull\", \"fetch\" o \"push\"."));
    if (!git::isRepository(directory))
        badRequest(QStringLiteral("Esa carpeta no es un repositorio git."));
    // A branch without upstream is published to origin under its own name.
    if (action == QLatin1String("push")) {
        // rev-parse serves only as a question here: it fails when the branch has no upstream, and
        // its output is not used.
        const git::Result upstream = git::run(
            directory, {QStringLiteral("rev-parse"), QStringLiteral("--abbrev-ref"), QStringLiteral("@{upstream}")});
        if (!upstream.ok)
            arguments = {QStringLiteral("push"), QStringLiteral("-u"), QStringLiteral("origin"),
                         QStringLiteral("HEAD")};
    }
    const git::Result result = git::run(directory, arguments, 60000);
    // Done before the result is looked at, because a failed command can still have changed the
    // repository: a pull that cannot fast-forward has already fetched.
    refresh(id);
    if (!result.ok)
        throw ApiError{409, result.error};
}

// Rebuilds the logo and the folders from disk without running readState or emitting anything;
// comparing with the old values is left to refresh(). When the root is missing both end up empty.
void ProjectRegistry::scan(Project &project)
{
    const QString root = project.record.value(key::path).toString();
    project.logo.clear();
    for (const QString &name : logoNames) {
        if (QFileInfo(root + u'/' + name).isFile()) {
            project.logo = name;
            break;
        }
    }
    // Working folders: repositories of their own up to two levels inside the project.
    QJsonArray folders;
    const QDir top(root);
    for (const QString &first : top.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (first == QLatin1String("node_modules"))
            continue;
        // A repository at the first level is listed and not looked into. Otherwise its children
        // are tried: "apps/web" is listed when "apps" is no repository and "apps/web" is one.
        if (git::isRepository(root + u'/' + first)) {
            folders.append(QJsonObject{{key::name, first}});
            continue;
        }
        const QDir inner(root + u'/' + first);
        for (const QString &second : inner.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (git::isRepository(inner.filePath(second)))
                folders.append(QJsonObject{{key::name, first + u'/' + second}});
    }
    // Keep the git state already read for folders that are still there.
    for (QJsonValueRef entry : folders) {
        // toObject() gives a copy, so the changed object has to be assigned back through the
        // reference for the array to hold it.
        QJsonObject folder = entry.toObject();
        for (const QJsonValue &old : std::as_const(project.folders))
            if (old.toObject().value(key::name) == folder.value(key::name)
                && old.toObject().contains(QStringLiteral("repo")))
                folder.insert(QStringLiteral("repo"), old.toObject().value(QStringLiteral("repo")));
        entry = folder;
    }
    // Replaced only now, since the loop above still reads the old list. Dropping the carried-over
    // "repo" would make every refresh look like a change.
    project.folders = folders;
}

// The list is walked while refresh(id) emits changed(), so a receiver called directly must not add
// or remove projects.
void ProjectRegistry::refresh()
{
    for (const Project &project : std::as_const(m_projects))
        refresh(project.record.value(key::id).toString());
}

// An id that is no longer in the list is ignored, where at() would report an error.
void ProjectRegistry::refresh(const QString &id)
{
    const int index = indexOf(id);
    if (index < 0)
        return;
    Project &project = m_projects[index];
    const QJsonArray foldersBefore = project.folders;
    const QString logoBefore = project.logo;
    scan(project);
    if (project.folders != foldersBefore || project.logo != logoBefore)
        emit changed(false);

    const QString root = project.record.value(key::path).toString();
    // Stores one git state, for the project itself when `folder` is empty. It captures the id and
    // not the reference, because the project may have moved or gone by the time the state arrives.
    // A state equal to the one held emits nothing, so periodic refreshes stay quiet.
    auto apply = [this, id](const QString &folder, const QJsonObject &repo) {
        const int i = indexOf(id);
        if (i < 0)
            return;
        Project &target = m_projects[i];
        if (folder.isEmpty()) {
            if (target.repo == repo)
                return;
            target.repo = repo;
        } else {
            bool changedFolder = false;
            // A missing "repo" reads as an empty object, so an empty state for a folder that had
            // none counts as no change; for one that had a state, it removes the key. A folder
            // that a later scan dropped matches nothing.
            for (QJsonValueRef entry : target.folders) {
                QJsonObject object = entry.toObject();
                if (object.value(key::name).toString() != folder
                    || object.value(QStringLiteral("repo")).toObject() == repo)
                    continue;
                if (repo.isEmpty())
                    object.remove(QStringLiteral("repo"));
                else
                    object.insert(QStringLiteral("repo"), repo);
                entry = object;
                changedFolder = true;
            }
            if (!changedFolder)
                return;
        }
        emit changed(false);
    };
    // A root that is no repository, or no longer one, has its earlier state cleared.
    if (git::isRepository(root))
        git::readState(root, this, [apply](const QJsonObject &repo) { apply({}, repo); });
    else
        apply({}, {});
    for (const QJsonValue &folder : std::as_const(project.folders)) {
        const QString name = folder.toObject().value(key::name).toString();
        git::readState(root + u'/' + name, this, [apply, name](const QJsonObject &repo) { apply(name, repo); });
    }
}

// Looks for repositories in `root` and one level further down, leaving out those that are already
// projects.
QJsonArray ProjectRegistry::importCandidates(const QString &root) const
{
    QSet<QString> known;
    for (const Project &project : m_projects)
        known.insert(project.record.value(key::path).toString());
    QJsonArray candidates;
    // Returns whether the folder was listed. It is false for a known project too, so the loop
    // below goes on to look at the folders inside it.
    const auto consider = [&](const QFileInfo &folder) {
        const QString path = folder.canonicalFilePath();
        if (!git::isRepository(path) || known.contains(path))
            return false;
        const QFileInfo gitDir(path + QStringLiteral("/.git"));
        // The time of the ".git" entry itself, in seconds, stands for the last activity. The limit
        // for "suggested" is 30 * 86400 = 2,592,000 seconds: a repository touched 10 days ago is
        // suggested, one touched 40 days ago is only listed.
        const double lastActive = gitDir.lastModified().toMSecsSinceEpoch() / 1000.0;
        candidates.append(QJsonObject{{key::path, path},
                                      {key::name, folder.fileName()},
                                      {QStringLiteral("is_git"), true},
                                      {QStringLiteral("sessions"), 0},
                                      {QStringLiteral("last_active"), lastActive},
                                      {QStringLiteral("providers"), QJsonArray()},
                                      {QStringLiteral("suggested"), lastActive > nowSeconds() - 30 * 86400}});
        return true;
    };
    const QDir home(root);
    for (const QFileInfo &first : home.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (consider(first))
            continue;
        const QDir inner(first.filePath());
        for (const QFileInfo &second : inner.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            consider(second);
    }
    return candidates;
}

} // namespace corvane::runner
