#pragma once

#include <QFont>
#include <QString>

// A font as a template stores it. Kept in plain fields rather than
// QFont::toString(), whose text changes meaning between Qt versions.
struct FontSpec {
    QString family = QStringLiteral("DejaVu Sans");
    double pointSize = 9.0;
    int weight = 400; // CSS scale, 100 (thin) to 900 (black); 700 is bold
    bool italic = false;

    bool operator==(const FontSpec &) const = default;

    QFont toQFont() const
    {
        QFont font(family);
        font.setPointSizeF(pointSize);
        font.setWeight(QFont::Weight(qBound(100, weight, 900)));
        font.setItalic(italic);
        // Reports are laid out in millimetres, not on a pixel grid; hinting
        // would only cost time (it runs the font's bytecode for every glyph
        // a PDF embeds) and move text off the measured layout.
        font.setHintingPreference(QFont::PreferNoHinting);
        return font;
    }
};
