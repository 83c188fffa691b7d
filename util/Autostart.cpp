#include "Autostart.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <QStringList>

namespace Autostart {

QString runCommand(const QString &program)
{
    // Started at login, the program waits for a server that is not up yet.
    QString path = program;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QLatin1Char('"') + path + QStringLiteral("\" ") + atLoginOption;
}

QString userEntryPath()
{
#if defined(Q_OS_WIN)
    return QString::fromUtf16(runKey) + QLatin1Char('\\') + QString::fromUtf16(runValueName);
#else
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/autostart/bandeli.desktop");
#endif
}

QString execArgument(const QString &program)
{
    // A plain path goes as it is; anything else is double-quoted with the
    // characters that stay special inside quotes escaped. Then the string
    // level of the key file doubles every backslash, and '%' (a field
    // code) is doubled.
    bool plain = !program.isEmpty();
    for (const QChar c : program) {
        if (!(c.isLetterOrNumber() || QStringLiteral("/._-+").contains(c)))
            plain = false;
    }
    QString argument;
    if (plain) {
        argument = program;
    } else {
        argument = QStringLiteral("\"");
        for (const QChar c : program) {
            if (QStringLiteral("\"`$\\").contains(c))
                argument += QLatin1Char('\\');
            argument += c;
        }
        argument += QLatin1Char('"');
    }
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    argument.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return argument;
}

QString tryExecValue(const QString &program)
{
    // A plain string key: no quoting, only the backslash is escaped.
    return QString(program).replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

QByteArray entryText(bool enabled, const QString &program)
{
    QStringList lines{
        QStringLiteral("[Desktop Entry]"),
        QStringLiteral("Type=Application"),
        QStringLiteral("Name=Bandeli"),
        QStringLiteral("Comment=Imprime sozinho as vendas e os pedidos da loja"),
        // After the program is removed, the session skips the entry
        // instead of starting a missing file at every login.
        QStringLiteral("TryExec=%1").arg(tryExecValue(program)),
        // Started at login, the program waits for a server that is not up yet.
        QStringLiteral("Exec=%1 %2").arg(execArgument(program), atLoginOption),
        QStringLiteral("Icon=bandeli"),
        QStringLiteral("Terminal=false"),
    };
    if (!enabled)
        lines << QStringLiteral("Hidden=true");
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

bool setEnabled(bool enabled, const QString &program, QString *reason)
{
#if defined(Q_OS_WIN)
    QSettings run(QString::fromUtf16(runKey), QSettings::NativeFormat);
    if (enabled)
        run.setValue(QString::fromUtf16(runValueName), runCommand(program));
    else
        run.remove(QString::fromUtf16(runValueName));
    run.sync();
    if (run.status() != QSettings::NoError) {
        if (reason)
            *reason = QStringLiteral("cannot write %1").arg(userEntryPath());
        return false;
    }
    return true;
#else
    const QString path = userEntryPath();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (reason)
            *reason = QStringLiteral("cannot create the folder of %1").arg(path);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entryText(enabled, program)) < 0 || !file.commit()) {
        if (reason)
            *reason = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
#endif
}

} // namespace Autostart
