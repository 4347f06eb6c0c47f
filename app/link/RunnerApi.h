#pragma once

#include "link/Account.h"
#include "link/Endpoint.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QRectF>
#include <QString>

#include <QCoroTask>

#include <optional>

// The runner's HTTP requests, one function each. Every function takes what it
// sends by value, so a request stays valid however long it waits; each throws
// what Endpoint::call throws.
namespace corvane::api {

// ---- Agents ----
QCoro::Task<> order(Endpoint runner, QString agentID, QString text);
QCoro::Task<> stop(Endpoint runner, QString agentID);
QCoro::Task<> restart(Endpoint runner, QString agentID);
QCoro::Task<> interrupt(Endpoint runner, QString agentID);
QCoro::Task<> setModel(Endpoint runner, QString agentID, QString value);
QCoro::Task<> setEffort(Endpoint runner, QString agentID, QString value);
QCoro::Task<> setMode(Endpoint runner, QString agentID, QString value);
QCoro::Task<> switchAccount(Endpoint runner, QString agentID, QString accountID);
QCoro::Task<> answer(Endpoint runner, QString agentID, QString questionID, QString decision,
                     std::optional<QHash<QString, QString>> answers, std::optional<QString> message);
// Only the parts given change.
QCoro::Task<> setProfile(Endpoint runner, QString agentID, std::optional<QString> role,
                         std::optional<QString> instructions);
QCoro::Task<> place(Endpoint runner, QString agentID, QRectF frame);
QCoro::Task<> rename(Endpoint runner, QString agentID, QString name);
QCoro::Task<> setColor(Endpoint runner, QString agentID, QString color);
QCoro::Task<> autoName(Endpoint runner, QString agentID);
QCoro::Task<> archive(Endpoint runner, QString agentID, bool archived);
QCoro::Task<> clearSuggestion(Endpoint runner, QString agentID);
// The folder of the agent's own copy, when the runner kept it for its changes.
QCoro::Task<std::optional<QString>> deleteAgent(Endpoint runner, QString agentID);
// The address where the pushed branch can be compared, when the runner knows one.
QCoro::Task<std::optional<QString>> publishBranch(Endpoint runner, QString agentID);
// The new agent's id.
QCoro::Task<std::optional<QString>> createAgent(Endpoint runner, QJsonObject body);
// Makes the agent go on with one of its past conversations.
QCoro::Task<> resumeConversation(Endpoint runner, QString agentID, QString sessionID);
// Opens a plain shell in the agent's folder: the terminal session to attach to, when the runner
// named one.
QCoro::Task<std::optional<QString>> openShell(Endpoint runner, QString agentID);

// ---- Conversations ----
// The body of the runner's list of saved conversations. Only a 200 reply counts: any other
// means the runner cannot list them yet.
QCoro::Task<QByteArray> pastSessions(Endpoint runner);
// The body of the list of one agent's conversations; any reply but 200 throws.
QCoro::Task<QByteArray> agentSessions(Endpoint runner, QString agentID);

// ---- Projects ----
QCoro::Task<> addProject(Endpoint runner, QString path);
QCoro::Task<> setBrowser(Endpoint runner, QString projectID, QString value);
QCoro::Task<> setLook(Endpoint runner, QString projectID, std::optional<QString> name, std::optional<QString> color,
                      std::optional<QString> icon);
QCoro::Task<> uploadLogo(Endpoint runner, QString projectID, QByteArray png);
// The logo's bytes; none unless the runner answered 200.
QCoro::Task<std::optional<QByteArray>> logo(Endpoint runner, QString projectID);
QCoro::Task<> removeLogo(Endpoint runner, QString projectID);
QCoro::Task<> removeProject(Endpoint runner, QString projectID);
QCoro::Task<> git(Endpoint runner, QString projectID, QString action, std::optional<QString> folder);
QCoro::Task<> recheckTools(Endpoint runner);

// ---- Routines, accounts and settings ----
// Creates the routine without an id, or replaces the one with it.
QCoro::Task<> saveRoutine(Endpoint runner, std::optional<QString> routineID, QJsonObject body);
QCoro::Task<> runRoutine(Endpoint runner, QString routineID);
QCoro::Task<> deleteRoutine(Endpoint runner, QString routineID);
QCoro::Task<> addAccount(Endpoint runner, QString label, Account::Provider provider);
QCoro::Task<> removeAccount(Endpoint runner, QString accountID);
// The sign-in session to show, when the runner opened one.
QCoro::Task<std::optional<QString>> signIn(Endpoint runner, QString accountID);
QCoro::Task<> refreshAccount(Endpoint runner, QString accountID);
QCoro::Task<> setAutoSwitch(Endpoint runner, bool on);
QCoro::Task<> setStopAtLimit(Endpoint runner, bool on);

} // namespace corvane::api
