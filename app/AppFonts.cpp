#include "AppFonts.h"

#include "util/Log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QPainter>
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

// Families whose bold face draws like their regular one, and the family
// whose bold stands in for it.
QHash<QString, QString> &boldStandIns()
{
    static QHash<QString, QString> standIns;
    return standIns;
}

// How much ink a sample line takes, in the family and weight asked.
qint64 ink(const QString &family, bool bold)
{
    QImage image(200, 24, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QFont font(family);
    font.setPixelSize(13);
    font.setBold(bold);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.drawText(2, 18, QStringLiteral("Bandeli Minimizar"));
    }
    qint64 total = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            total += 255 - line[x];
    }
    return total;
}

// A bold face puts clearly more ink on paper than the regular one; the
// wider spacing of a fake one does not.
constexpr double boldInkRatio = 1.15;

// Wine's "Tahoma Bold" carries the regular outlines under a bold name: the
// layout's bold texts would not look bold. Such a family's bold texts take
// the bold of the fallback sans, a real bold face of a close design.
void findFakeBold(const QString &family)
{
    if (hasFamily(family) && hasFamily(fallbackFamily) && double(ink(family, true)) < double(ink(family, false)) * boldInkRatio)
        boldStandIns().insert(family, fallbackFamily);
}
}

void AppFonts::setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The shipped templates name DejaVu Sans; the program carries its files
    // (in "fonts" beside the executable) for systems without it, so that a
    // document looks and embeds the same everywhere.
    // Which one a document embeds is logged: the system's, or the copy
    // shipped beside the program.
    if (!hasFamily(fallbackFamily)) {
        const QDir shipped(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
        QStringList registered;
        for (const QString &file : shipped.entryList({QStringLiteral("DejaVuSans*.ttf")}, QDir::Files)) {
            if (QFontDatabase::addApplicationFont(shipped.filePath(file)) >= 0)
                registered << file;
        }
        logLine(registered.isEmpty()
                    ? QStringLiteral("fonts: no %1 in the system nor in %2").arg(fallbackFamily, QDir::toNativeSeparators(shipped.path()))
                    : QStringLiteral("fonts: %1 from %2 (%3)")
                          .arg(fallbackFamily, QDir::toNativeSeparators(shipped.path()), registered.join(QStringLiteral(", "))));
    } else {
        logLine(QStringLiteral("fonts: %1 from the system").arg(fallbackFamily));
    }
    if (!hasFamily(tahomaFamily) || !hasFamily(msSansSerifFamily)) {
        for (const QString &file : standInFiles) {
            if (QFile::exists(file))
                QFontDatabase::addApplicationFont(file);
        }
    }
    findFakeBold(tahomaFamily);
    findFakeBold(msSansSerifFamily);
}

QString AppFonts::boldFamily(const QString &family) { return boldStandIns().value(family, family); }

QString AppFonts::tahoma() { return familyOrFallback(tahomaFamily); }
QString AppFonts::msSansSerif() { return familyOrFallback(msSansSerifFamily); }

QFont AppFonts::pixelFont(const QString &family, int pixels, bool bold, bool italic)
{
    QFont font(bold ? boldFamily(family) : family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}
