#pragma once

#include <QMarginsF>
#include <QSizeF>
#include <QString>

// Paper, orientation and margins of a report, in millimetres.
//
// Roll paper is the continuous paper of receipt printers: it has a width
// (80 mm or 58 mm in practice) and no height of its own; each print is
// one page exactly as long as its content.
struct PageSetup {
    enum class Orientation { Portrait, Landscape };

    QString paper = QStringLiteral("A4"); // a name of paperNames(), "Custom" or "Roll"
    Orientation orientation = Orientation::Portrait;
    double widthMm = 210;  // used by "Custom" and "Roll"
    double heightMm = 297; // used by "Custom"
    QMarginsF marginsMm{6.35, 6.35, 6.35, 6.35};

    bool operator==(const PageSetup &) const = default;

    bool isRoll() const { return paper == QLatin1String("Roll"); }

    // The page as printed, orientation applied. For roll paper the height
    // is 0: the layout decides it.
    QSizeF pageSizeMm() const;
    // Width and height of the area inside the margins (height 0 on roll paper).
    QSizeF contentSizeMm() const;

    // The named papers this program knows, with their portrait size.
    static QStringList paperNames();
    static bool knownPaper(const QString &name);
    static QSizeF namedPaperSizeMm(const QString &name); // invalid size when unknown
};
