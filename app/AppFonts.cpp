#include "AppFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace {
const QString tahomaFamily = QStringLiteral("Tahoma");
const QString msSansSerifFamily = QStringLiteral("MS Sans Serif");
const QString fallbackFamily = QStringLiteral("DejaVu Sans");

// Wine's metric-compatible fonts; present when the fonts-wine package is.
const QStringList standInFiles = {
    QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"),
    QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf"),
    QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf"),
};

bool hasFamily(const QString &family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

QString familyOrFallback(const QString &family)
{
    return hasFamily(family) ? family : fallbackFamily;
}
}

void AppFonts::setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    if (hasFamily(tahomaFamily) && hasFamily(msSansSerifFamily))
        return;
    for (const QString &file : standInFiles) {
        if (QFile::exists(file))
            QFontDatabase::addApplicationFont(file);
    }
}

QString AppFonts::tahoma() { return familyOrFallback(tahomaFamily); }
QString AppFonts::msSansSerif() { return familyOrFallback(msSansSerifFamily); }

QFont AppFonts::pixelFont(const QString &family, int pixels, bool bold, bool italic)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}
