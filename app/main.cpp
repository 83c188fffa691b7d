#include "AppFonts.h"
#include "BandeliProgram.h"
#include "CommandLine.h"
#include "DialogTitleWidth.h"
#include "QtTranslations.h"

#include <QApplication>
#include <cstdio>

namespace {
// Without a display the program still runs, on Qt's offscreen platform;
// its boxes are then logged and answered with their default button.
void chooseHeadlessPlatform()
{
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
}

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}
}

int main(int argc, char **argv)
{
    const CommandLine commandLine = CommandLine::parse(argumentsOf(argc, argv));
    if (!commandLine.error.isEmpty() || commandLine.help) {
        const QByteArray text = (commandLine.error.isEmpty() ? QString() : commandLine.error + QLatin1Char('\n')).toLocal8Bit()
            + CommandLine::usage().toLocal8Bit();
        std::fputs(text.constData(), commandLine.help ? stdout : stderr);
        return commandLine.help ? 0 : 2;
    }
    chooseHeadlessPlatform();
    QtTranslations::prepareEnvironment();

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bandeli"));
    QApplication::setApplicationDisplayName(QStringLiteral("Bandeli"));
    QtTranslations::install();
    DialogTitleWidth::install();
    AppFonts::setup();

    BandeliProgram program(commandLine);
    return program.run();
}
