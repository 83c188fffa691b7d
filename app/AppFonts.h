#pragma once

#include <QFont>
#include <QString>

// The window fonts. The windows are laid out for "Tahoma" and "MS Sans
// Serif"; where the system lacks them, the free look-alikes that Debian's
// Wine fonts ship are registered, and failing those a close sans
// ("DejaVu Sans", carried in the program's "fonts" folder where the
// system lacks it) stands in; so does its bold for a family whose bold face
// does not draw bold (Wine's Tahoma Bold). Sizes are given in pixels, as the layouts
// give them, so the windows measure the same on every screen density.
class AppFonts {
public:
    // Registers the stand-in font files once; call after the application
    // object exists and before any window is built.
    static void setup();

    static QString tahoma();
    static QString msSansSerif();
    // The family that draws a family's bold texts: itself, or the stand-in.
    static QString boldFamily(const QString &family);

    // A font of the given family and pixel size.
    static QFont pixelFont(const QString &family, int pixels, bool bold = false, bool italic = false);
    static QFont tahoma(int pixels, bool bold = false, bool italic = false)
    {
        return pixelFont(tahoma(), pixels, bold, italic);
    }
};
