#include "QtTranslations.h"

#include "util/Log.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// "qt_pt_BR" gathers the modules' files; "qtbase_pt_BR" is the one that
// holds the widgets' texts, tried on its own where the gathering file is
// missing.
const QStringList fileNames = {QStringLiteral("qt_"), QStringLiteral("qtbase_")};

QStringList folders()
{
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
}
}

bool QtTranslations::install()
{
    static bool installed = false;
    if (installed)
        return true;
    const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    QLocale::setDefault(brazil);
    for (const QString &folder : folders()) {
        for (const QString &prefix : fileNames) {
            // Owned by the application; it lives as long as the program.
            auto *translator = new QTranslator(QCoreApplication::instance());
            if (translator->load(prefix + localeName, folder) && QCoreApplication::installTranslator(translator)) {
                installed = true;
                return true;
            }
            delete translator;
        }
    }
    logLine(QStringLiteral("Qt's %1 translations were not found; standard boxes speak English").arg(localeName));
    return false;
}
