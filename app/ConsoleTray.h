#pragma once

#include <QObject>

class ConsoleStatus;
class QMenu;
class QTimer;
class TrayBackend;
class QWidget;

// The console's tray icon: its picture and tooltip follow ConsoleStatus,
// its menu offers "Mostrar", "Consoles" and "Fechar aplicativo", and the status's
// notifications appear as the desktop's: in the tray, or where the desktop
// shows none, through its notification service. A tray that appears or goes away
// while the program runs is noticed within `watchMilliseconds`; when it
// goes while the window is hidden in it, the window comes back.
class ConsoleTray : public QObject {
    Q_OBJECT
public:
    static constexpr int watchMilliseconds = 5000;

    // backend is owned by the tray from here on.
    ConsoleTray(ConsoleStatus &status, TrayBackend *backend, QWidget *window, QObject *parent = nullptr);
    ~ConsoleTray() override;

    // True while an icon stands in a tray: "Minimizar" may then hide the window.
    bool shown() const { return m_shown; }
    // Looks again whether the desktop has a tray (the watch timer does this).
    void checkAvailability();
    QMenu *menu() const { return m_menu; }

    static inline const QString showText = QStringLiteral("Mostrar");
    static inline const QString closeText = QStringLiteral("Fechar aplicativo");
    static inline const QString consolesText = QStringLiteral("Consoles");

signals:
    void showRequested();
    void consolesRequested();
    void closeRequested();

private:
    void showState();

    ConsoleStatus &m_status;
    TrayBackend *m_backend;
    QWidget *m_window;
    QMenu *m_menu; // owned; a tray menu has no parent window
    QTimer *m_watch;
    bool m_shown = false;
};
