#pragma once

#include <QString>

// Qt's own texts (standard buttons, file dialogs, context menus) in
// Brazilian Portuguese, whatever language the workstation is set to: the
// store's staff read Portuguese. The translations come with Qt (Debian's
// qt6-translations-l10n; on Windows the "translations" folder that the
// deployment puts beside the program).
class QtTranslations {
public:
    static inline const QString localeName = QStringLiteral("pt_BR");

    // Before the application object exists: dates that Qt writes with the
    // system's locale (the file dialog's "modified" column) and texts of
    // the system read as Brazilian Portuguese. Numbers and the rest keep
    // the workstation's settings.
    static void prepareEnvironment();

    // Installs the translations into the application once and makes
    // Brazilian Portuguese the default locale. False when Qt's translation
    // file was not found: Qt then speaks English, and a log line says so.
    static bool install();
};
