#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>

// The windows' pictures, drawn in code so that no image file has to ship.
namespace Pictures {
// A round close button with a white cross, for the given square size.
QPixmap closeButton(int size);
// The chooser's background: a dark blue gradient with the program's name.
QPixmap chooserBackground(const QSize &size);
// The tray's picture: a disc in the state's colour with a printed page.
QPixmap trayIcon(const QColor &colour, int size = 32);
// The program's icon (packaging/bandeli.svg: a printer handing out a
// receipt) at the sizes title bars, the task bar and Alt+Tab ask for;
// every window of the program shows it.
QIcon programIcon();
}
