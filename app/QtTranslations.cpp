#include "QtTranslations.h"

#include "util/Log.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
// "qt_pt_BR" gathers the modules' files; "qtbase_pt_BR" is the one that
// holds the widgets' texts, tried on its own where the gathering file is
// missing.
const QStringList fileNames = {QStringLiteral("qt_"), QStringLiteral("qtbase_")};

// Texts of Qt's widgets that its Brazilian Portuguese catalogue lacks
// (the file dialog's type column), in Qt's own contexts.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileSystemModel") != 0)
            return {};
        static const QHash<QByteArray, QString> texts = {
            {"Folder", QStringLiteral("Pasta")},
            {"File Folder", QStringLiteral("Pasta de arquivos")},
            {"Drive", QStringLiteral("Unidade")},
            {"File", QStringLiteral("Arquivo")},
            {"%1 File", QStringLiteral("Arquivo %1")},
            {"Alias", QStringLiteral("Atalho")},
            {"Shortcut", QStringLiteral("Atalho")},
            {"Unknown", QStringLiteral("Desconhecido")},
        };
        return texts.value(QByteArray(sourceText));
    }
};

QStringList folders()
{
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QCoreApplication::applicationDirPath() + QStringLiteral("/translations")};
}
}

void QtTranslations::prepareEnvironment()
{
#if defined(Q_OS_UNIX)
    // LC_ALL would override every category; its value becomes the general
    // default instead, so that the two categories below can differ.
    if (!qEnvironmentVariableIsEmpty("LC_ALL")) {
        qputenv("LANG", qgetenv("LC_ALL"));
        qunsetenv("LC_ALL");
    }
    const QByteArray brazil = localeName.toLatin1() + ".UTF-8";
    qputenv("LC_TIME", brazil);
    qputenv("LC_MESSAGES", brazil);
#endif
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
                // Installed last, asked first; it answers only what the
                // catalogue lacks.
                QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
                installed = true;
                return true;
            }
            delete translator;
        }
    }
    logLine(QStringLiteral("Qt's %1 translations were not found; standard boxes speak English").arg(localeName));
    return false;
}
