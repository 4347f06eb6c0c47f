#pragma once

#include "link/Agent.h"
#include "link/Snapshot.h"
#include "ui/ChoiceOption.h"

#include <QString>

#include <optional>
#include <vector>

namespace corvane {

class NewAgentSheetModel;

// What the new-agent sheet's pickers offer and the sentences that describe the choices, from
// the sheet's fields and the runner's snapshot. Options carry their id as a text value; an
// empty id stands for "no explicit choice" and comes first.
namespace NewAgentChoices {

// The installed tools, then the user's own command.
std::vector<ChoiceOption> clis(const Snapshot &snapshot);
// The signed-in accounts of the kind's provider; no empty entry.
std::vector<ChoiceOption> accounts(const NewAgentSheetModel &sheet, const Snapshot &snapshot);
// The default, then the kind's models: Codex's as reported, Claude's as reported or built in.
std::vector<ChoiceOption> models(Agent::Kind kind, const Snapshot &snapshot);
std::vector<ChoiceOption> efforts(const NewAgentSheetModel &sheet, const Snapshot &snapshot);
std::vector<ChoiceOption> projects(const Snapshot &snapshot);
// The project's root, then its working folders; none for a project without folders.
std::vector<ChoiceOption> folders(const NewAgentSheetModel &sheet, const Snapshot &snapshot);
// The permission modes offered for `kind`: Codex has no planning mode.
std::vector<ChoiceOption> permissionModes(Agent::Kind kind);
// The name of a permission mode; an empty or unknown one is the account's own.
QString permissionsName(const QString &mode);

// The place row's line on the branch, for a repository and a kind other than a terminal.
std::optional<QString> branchLabel(const NewAgentSheetModel &sheet, const Snapshot &snapshot);
// The closed options' one-line summary: the name, the copy or branch, the permissions.
QString optionsSummary(const NewAgentSheetModel &sheet, const Snapshot &snapshot);
// How an agent of another command-line tool runs; longer for a tool that resumes.
QString cliNote(const NewAgentSheetModel &sheet, const Snapshot &snapshot);
// With no tool installed: which tools the runner knows of. None while one is installed.
std::optional<QString> noCliText(const Snapshot &snapshot);
// The placeholder of the name field by kind.
QString namePlaceholder(Agent::Kind kind);
// The keep-branch switch's second line by kind.
QString keepBranchNote(Agent::Kind kind);

} // namespace NewAgentChoices

// Names joined into one list as Spanish writes it ("a, b y c").
QString spanishList(const QStringList &names);

} // namespace corvane
