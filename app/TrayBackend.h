#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

class QMenu;

// The system tray, behind a seam: QSystemTrayIcon in the program, a
// recording one in the tests (Qt's offscreen platform has no tray).
class TrayBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Whether the desktop offers a tray now; it may come and go while the
    // program runs (a desktop that restarts).
    virtual bool available() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual void setIcon(const QIcon &icon) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual void setMenu(QMenu *menu) = 0; // not owned
    virtual void showMessage(const QString &title, const QString &text, bool warning) = 0;
    // A notification while the desktop shows no tray: to the desktop's
    // notification service where there is one (DesktopNotifications).
    virtual void notifyWithoutTray(const QString &title, const QString &text, bool warning)
    {
        Q_UNUSED(title)
        Q_UNUSED(text)
        Q_UNUSED(warning)
    }

signals:
    // The icon itself was clicked (not its menu).
    void activated();
};

// The desktop's own tray.
class SystemTrayBackend : public TrayBackend {
    Q_OBJECT
public:
    explicit SystemTrayBackend(QObject *parent = nullptr);
    bool available() const override;
    void setVisible(bool visible) override;
    void setIcon(const QIcon &icon) override;
    void setToolTip(const QString &text) override;
    void setMenu(QMenu *menu) override;
    void showMessage(const QString &title, const QString &text, bool warning) override;
    void notifyWithoutTray(const QString &title, const QString &text, bool warning) override;

private:
    class QSystemTrayIcon *m_icon;
};
