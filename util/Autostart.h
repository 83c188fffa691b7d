#pragma once

#include <QString>

// Starting the program when the user logs in, for the current user only.
//
// Linux: the package installs a system-wide autostart entry that is
// switched off (Hidden=true); a user entry of the same name in the user's
// autostart folder overrides it, which is how freedesktop sessions let one
// user switch an entry on or off without touching the others.
//
// Windows: the value "Bandeli" under the current user's
// Software\Microsoft\Windows\CurrentVersion\Run key holds the quoted
// program path and --at-login while on; off removes it.
namespace Autostart {

// $XDG_CONFIG_HOME/autostart/bandeli.desktop, with ~/.config when the
// variable is unset or relative; on Windows the registry value's full name.
QString userEntryPath();

// The registry key and value that start the program on Windows.
inline constexpr char16_t runKey[] = u"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char16_t runValueName[] = u"Bandeli";

// The command a Run value holds: the program path with Windows'
// separators, always quoted, since Windows splits an unquoted path at its
// spaces, then --at-login.
QString runCommand(const QString &program);

// The text of the user entry: starting `program` when `enabled`, hiding
// the system-wide entry otherwise.
QByteArray entryText(bool enabled, const QString &program);

// Writes the user entry (Windows: writes or removes the Run value).
// Returns false, with the reason, when the file
// could not be written.
bool setEnabled(bool enabled, const QString &program, QString *reason);

// The option the entry starts the program with: at login the server may
// not answer yet, and the program waits for it instead of ending.
inline const QString atLoginOption = QStringLiteral("--at-login");

// Quotes a program path for a desktop entry's Exec key.
QString execArgument(const QString &program);
// A program path as a desktop entry's TryExec key holds it.
QString tryExecValue(const QString &program);

} // namespace Autostart
