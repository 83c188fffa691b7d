#pragma once

#include <QObject>
#include <QString>

class StopSignals;

// Every way the system asks the running program to end, as one signal:
// SIGTERM and SIGINT (StopSignals), the desktop session's end
// (QGuiApplication::commitDataRequest, which Qt also raises for Windows'
// WM_QUERYENDSESSION) and, on Windows, WM_ENDSESSION itself, after which
// the system ends the process as soon as the message returns: that one is
// handled before it returns.
class SessionEnd : public QObject {
    Q_OBJECT
public:
    explicit SessionEnd(QObject *parent = nullptr);
    ~SessionEnd() override;

signals:
    void requested(const QString &reason);

private:
    StopSignals *m_signals;
    class NativeFilter;
    NativeFilter *m_nativeFilter = nullptr;
};
