#pragma once

#include "updates/NoticeParts.h"
#include "updates/Release.h"

#include <functional>

namespace corvane {

// The remote runner is older than this program: how to update it, and a way to stop hearing
// about it for this version (`quiet`).
NoticeRow *serverBehindNotice(const QString &running, std::function<void()> quiet);

// This copy cannot update itself (a system package, a build tree): how to install one that can.
NoticeRow *misplacedNotice();

// The notes of the version just installed, until the user says they read them (`acknowledge`);
// with `openWhatsNew`, a link to the page of every version's news.
NoticeRow *installedCard(const Release &release, std::function<void()> acknowledge,
                         std::function<void()> openWhatsNew = {});

// The command that updates a server's runner, as the notice offers it for copying.
inline constexpr char serverUpdateCommand[] = "docker compose pull && docker compose up -d";

} // namespace corvane
