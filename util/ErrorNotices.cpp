/*
 * Module-wide state decides what reaches UserDialogs: one error box per distinct open text, and
 * one lasting notice per outage, with the link-lost notice standing over the database one.
 */
#include "ErrorNotices.h"

#include "Log.h"
#include "UserDialogs.h"

#include <QHash>

namespace {
// Texts whose box is open, with how many times each came again meanwhile.
QHash<QString, int> openBoxes;
bool linkLostShown = false;
bool unavailableShown = false;
}

void ErrorNotices::databaseUnavailable(const QString &serverWords)
{
    logLine(QStringLiteral("database unavailable: %1").arg(serverWords));
    // While the link-lost notice stands, a busy database adds only a log line.
    if (unavailableShown || linkLostShown)
        return;
    unavailableShown = true;
    UserDialogs::current().lastingNotice(databaseUnavailableText.arg(serverWords));
}

void ErrorNotices::error(const QString &message)
{
    const auto open = openBoxes.find(message);
    if (open != openBoxes.end()) {
        // The stored count holds repeats, and the first showing adds one: the first repeat makes
        // it 1 and reports 2 times.
        const int times = ++open.value() + 1;
        logLine(QStringLiteral("error (%1 times, box open): %2").arg(times).arg(message));
        UserDialogs::current().notice(QStringLiteral("%1 (%2 vezes)").arg(message).arg(times));
        return;
    }
    openBoxes.insert(message, 0);
    // Closing the box forgets the text, so the same error later opens a new box.
    UserDialogs::current().errorBox(message, [message] { openBoxes.remove(message); });
}

void ErrorNotices::connectionLost(const QString &reason)
{
    logLine(QStringLiteral("no connection to the server: %1").arg(reason));
    if (linkLostShown)
        return;
    linkLostShown = true;
    UserDialogs::current().lastingNotice(connectionLostText);
}

void ErrorNotices::connectionBack()
{
    // Only the database notice is up, so only it goes.
    if (unavailableShown && !linkLostShown) {
        unavailableShown = false;
        logLine(QStringLiteral("database answers again"));
        UserDialogs::current().lastingNotice(QString());
        return;
    }
    if (!linkLostShown)
        return;
    linkLostShown = false;
    // The link notice may have replaced a database notice shown earlier, so both flags go.
    unavailableShown = false;
    logLine(QStringLiteral("connection to the server works again"));
    UserDialogs::current().lastingNotice(QString());
}

bool ErrorNotices::connectionLostShown() { return linkLostShown; }

void ErrorNotices::reset()
{
    openBoxes.clear();
    linkLostShown = false;
    unavailableShown = false;
}
