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
        // Letters stay letters: a letter spacing set to its normal 100 %
        // keeps the shaper from joining "fi" or "fl" into one glyph, whose
        // text a PDF writer without the text beside its glyphs (Qt's, on
        // Windows) gives back as "ﬁ", so that a search for the word misses
        // it. The advances and the kerning stay as they were.
        font.setLetterSpacing(QFont::PercentageSpacing, 100);
        return font;
    }
};
