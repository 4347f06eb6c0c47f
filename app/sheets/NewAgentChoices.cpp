/*
 * Turns the sheet's fields and the runner's snapshot into picker options and the Spanish sentences
 * around them. The functions keep no state, so a result is only as fresh as the sheet and snapshot
 * passed in, and callers ask again after a change. Pickers that allow no explicit choice start
 * with an entry whose id is empty. spanishList joins names through ICU and serves the sentence
 * that names the tools a runner knows.
 */
#include "sheets/NewAgentChoices.h"

#include "link/Names.h"

#include "link/Catalogues.h"
#include "mascot/RunChoices.h"
#include "sheets/NewAgentLaunch.h"
#include "sheets/NewAgentSheetModel.h"

#include <QCoreApplication>

#include <unicode/listformatter.h>
#include <unicode/unistr.h>

#include <memory>

namespace corvane {

namespace {

// No explicit permission mode: the agent runs with its account's.
QString accountsOwnModes()
{
    // Shared by the first entry of permissionModes and the fallback of permissionsName, so the
    // picker and the summary use the same words.
    return NewAgentSheetModel::tr("Los de la cuenta");
}

ChoiceOption option(const QString &id, const QString &label)
{
    return {id, label};
}

} // namespace

namespace NewAgentChoices {

std::vector<ChoiceOption> clis(const Snapshot &snapshot)
{
    std::vector<ChoiceOption> offered;
    for (const CliInfo &cli : NewAgentSheetModel::installedClis(snapshot))
        offered.push_back(option(cli.id, cli.name));
    // Added whatever is installed, so this list is not empty even on a runner without tools.
    offered.push_back(option(NewAgentLaunch::custom, NewAgentSheetModel::tr("Comando propio…")));
    return offered;
}

std::vector<ChoiceOption> accounts(const NewAgentSheetModel &sheet, const Snapshot &snapshot)
{
    std::vector<ChoiceOption> offered;
    for (const Account &account : sheet.signedIn(snapshot))
        offered.push_back(option(account.id, account.label));
    return offered;
}

std::vector<ChoiceOption> models(Agent::Kind kind, const Snapshot &snapshot)
{
    std::vector<ChoiceOption> offered{option(QString(), NewAgentSheetModel::tr("Modelo por defecto"))};
    if (kind == Agent::Kind::codex) {
        // A runner that has not reported its Codex models leaves just the default entry.
        for (const CodexModel &model : snapshot.codexModels.value_or(QList<CodexModel>()))
            offered.push_back(option(model.id, model.displayName));
        return offered;
    }
    // Every kind other than Codex ends up here.
    for (const ClaudeModel &model : ClaudeModel::catalogue(snapshot.claudeModels))
        offered.push_back(option(model.id, model.displayName));
    return offered;
}

std::vector<ChoiceOption> efforts(const NewAgentSheetModel &sheet, const Snapshot &snapshot)
{
    std::vector<ChoiceOption> offered{option(QString(), NewAgentSheetModel::tr("Esfuerzo por defecto"))};
    for (const auto &[id, label] : sheet.efforts(snapshot))
        offered.push_back(option(id, label));
    return offered;
}

std::vector<ChoiceOption> projects(const Snapshot &snapshot)
{
    std::vector<ChoiceOption> offered;
    for (const Project &project : snapshot.projects)
        offered.push_back(option(project.id, project.name));
    return offered;
}

std::vector<ChoiceOption> folders(const NewAgentSheetModel &sheet, const Snapshot &snapshot)
{
    const Project *project = sheet.project(snapshot);
    // An unknown folder list and an empty one are treated alike: no options at all, instead of a
    // list holding only the root.
    if (!project || !project->folders || project->folders->isEmpty())
        return {};
    std::vector<ChoiceOption> offered{option(QString(), NewAgentSheetModel::tr("Raíz del proyecto"))};
    // The name serves as both id and label, so the chosen value is the folder's name itself.
    for (const Folder &folder : *project->folders)
        offered.push_back(option(folder.name, folder.name));
    return offered;
}

std::vector<ChoiceOption> permissionModes(Agent::Kind kind)
{
    std::vector<ChoiceOption> offered{option(QString(), accountsOwnModes())};
    for (const auto &[id, label] : RunChoices::modes(kind))
        offered.push_back(option(id, label));
    return offered;
}

QString permissionsName(const QString &mode)
{
    // Searches Claude's modes whatever the agent's kind, as the kind is not passed in; an id
    // outside that list gets the account's label.
    for (const auto &[id, label] : RunChoices::modes(Agent::Kind::claude))
        if (id == mode)
            return label;
    return accountsOwnModes();
}

std::optional<QString> branchLabel(const NewAgentSheetModel &sheet, const Snapshot &snapshot)
{
    // No line at all for a terminal or a folder that is not a repository.
    if (sheet.kind() == Agent::Kind::shell || !sheet.isRepo(snapshot))
        return std::nullopt;
    // An isolated copy gets a branch of its own, so it is tested before the current branch, which
    // would not apply.
    if (sheet.worktree())
        return NewAgentSheetModel::tr("Copia aislada con rama propia");
    if (const std::optional<QString> branch = sheet.currentBranch(snapshot))
        return NewAgentSheetModel::tr("Trabajará en %1").arg(Names::inLine(*branch));
    // The branch name is not known here, so the sentence does without it.
    return NewAgentSheetModel::tr("Trabajará en la rama actual.");
}

QString optionsSummary(const NewAgentSheetModel &sheet, const Snapshot &snapshot)
{
    // Parts that do not apply are left out together with their separator: an unnamed Claude agent
    // in a repository, without a copy or an explicit mode, reads "Rama actual · Permisos: Los de
    // la cuenta". With no parts the result is empty.
    QStringList parts;
    if (!sheet.name().isEmpty())
        parts << Names::inLine(sheet.name());
    if (sheet.kind() != Agent::Kind::shell && sheet.isRepo(snapshot))
        parts << (sheet.worktree() ? NewAgentSheetModel::tr("Copia aislada") : NewAgentSheetModel::tr("Rama actual"));
    if (isDeep(sheet.kind()))
        parts << NewAgentSheetModel::tr("Permisos: %1").arg(permissionsName(sheet.permissions()));
    return parts.join(QStringLiteral(" · "));
}

QString cliNote(const NewAgentSheetModel &sheet, const Snapshot &snapshot)
{
    // Stays false for the user's own command, which has no entry in the tool list, and for an id
    // that the runner does not report.
    bool resumes = false;
    if (sheet.cliID() != NewAgentLaunch::custom) {
        for (const CliInfo &cli : snapshot.clis.value_or(QList<CliInfo>())) {
            if (cli.id == sheet.cliID()) {
                resumes = cli.resume;
                break;
            }
        }
    }
    if (resumes)
        return NewAgentSheetModel::tr(
            "Corre en su terminal. Corvane ve si trabaja o te espera por lo que muestra y al reiniciarlo "
            "retoma su última conversación en la carpeta; su cuenta, su modelo y sus permisos se manejan en "
            "el CLI.");
    return NewAgentSheetModel::tr(
        "Corre en su terminal. Corvane ve si trabaja o te espera por lo que muestra; su cuenta, su modelo y "
        "sus permisos se manejan en el CLI.");
}

std::optional<QString> noCliText(const Snapshot &snapshot)
{
    if (!NewAgentSheetModel::installedClis(snapshot).isEmpty())
        return std::nullopt;
    QStringList known;
    // An unreported tool list counts as empty and leads to the text without names.
    for (const CliInfo &cli : snapshot.clis.value_or(QList<CliInfo>()))
        if (!cli.installed())
            known << cli.name;
    // A runner that registers no tool leaves nothing to name.
    if (known.isEmpty())
        return NewAgentSheetModel::tr("No encontré otros CLIs instalados. Instala uno o escribe tu propio comando.");
    return NewAgentSheetModel::tr(
               "No encontré otros CLIs instalados. Corvane reconoce %1; instala uno o escribe tu propio comando.")
        .arg(spanishList(known));
}

QString namePlaceholder(Agent::Kind kind)
{
    // There is no default label, so a compiler that checks enum switches can point here when a
    // kind is added.
    switch (kind) {
    case Agent::Kind::cli: return NewAgentSheetModel::tr("Opcional");
    case Agent::Kind::codex: return NewAgentSheetModel::tr("Opcional: se nombra con la tarea");
    case Agent::Kind::claude:
    case Agent::Kind::shell: break;
    }
    return NewAgentSheetModel::tr("Opcional: Claude lo nombra con la tarea");
}

QString keepBranchNote(Agent::Kind kind)
{
    return kind == Agent::Kind::codex
        ? NewAgentSheetModel::tr("El agente se queda en esta rama y te pregunta antes de hacer otra.")
        : NewAgentSheetModel::tr("Claude se queda en esta rama y te pregunta antes de hacer otra.");
}

} // namespace NewAgentChoices

QString spanishList(const QStringList &names)
{
    // ICU supplies the separators and the conjunction, so two names give "a y b" without a comma.
    // If it cannot, as when its locale data is missing, the names are joined with commas instead.
    UErrorCode status = U_ZERO_ERROR;
    // createInstance hands over ownership of the formatter, hence the unique_ptr.
    const std::unique_ptr<icu::ListFormatter> formatter(icu::ListFormatter::createInstance(icu::Locale("es"), status));
    if (U_FAILURE(status) || !formatter)
        return names.join(QStringLiteral(", "));
    std::vector<icu::UnicodeString> items;
    // QString and UnicodeString both hold UTF-16, so the units are copied without conversion. The
    // length counts those units, not characters.
    for (const QString &name : names)
        items.emplace_back(reinterpret_cast<const UChar *>(name.utf16()), int32_t(name.size()));
    icu::UnicodeString joined;
    formatter->format(items.data(), int32_t(items.size()), joined, status);
    if (U_FAILURE(status))
        return names.join(QStringLiteral(", "));
    // The buffer need not end in a null, so the length goes with it; QString copies the text
    // before joined is destroyed.
    return QString(reinterpret_cast<const QChar *>(joined.getBuffer()), joined.length());
}

} // namespace corvane
