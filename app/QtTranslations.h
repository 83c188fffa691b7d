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

    // Installs the translations into the application once and makes
    // Brazilian Portuguese the default locale. False when Qt's translation
    // file was not found: Qt then speaks English, and a log line says so.
    static bool install();
};
