#pragma once

#include <QString>

// Starting the program when the user logs in, for the current user only.
// The package installs a system-wide autostart entry that is switched off
// (Hidden=true); a user entry of the same name in the user's autostart
// folder overrides it, which is how freedesktop sessions let one user
// switch an entry on or off without touching the others.
namespace Autostart {

// $XDG_CONFIG_HOME/autostart/bandeli.desktop, with ~/.config when the
// variable is unset or relative.
QString userEntryPath();

// The text of the user entry: starting `program` when `enabled`, hiding
// the system-wide entry otherwise.
QByteArray entryText(bool enabled, const QString &program);

// Writes the user entry. Returns false, with the reason, when the file
// could not be written.
bool setEnabled(bool enabled, const QString &program, QString *reason);

// The option the entry starts the program with: at login the server may
// not answer yet, and the program waits for it instead of ending.
inline const QString atLoginOption = QStringLiteral("--at-login");

// Quotes a program path for a desktop entry's Exec key.
QString execArgument(const QString &program);

} // namespace Autostart
