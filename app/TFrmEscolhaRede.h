#pragma once

#include <QDialog>
#include <QTimer>

class ClickableLabel;
class NetworkTableModel;
class QLabel;
class QTableView;
class ServerWaitBox;
class TDM;

// The network chooser, shown modally while the main window is created. It
// lists the networks of the ERP's list and connects the program's
// connection to the one the user picks (double-click or Enter), or by
// itself one second after it is shown when the list holds exactly one.
//
// On a successful connection it makes the main window visible (which runs
// the main window's first-show steps) and closes. A failed connection shows
// "Erro ao conectar-se: " with the reason and ends the application with a
// non-zero status, and so does a network list that is missing, cannot be
// read or holds no network, after a box that names the file and what to
// do. The window deletes itself when it closes.
//
// Started at login (waitForServer), a failed connection does not end the
// program: one box says why and tries again every 30 s by itself, and
// offers to try at once, to choose another network, or to close.
class TFrmEscolhaRede : public QDialog {
    Q_OBJECT
public:
    // networkListPath empty: the list's usual path.
    TFrmEscolhaRede(TDM &dm, const QString &networkListPath, QWidget *mainWindow, bool waitForServer = false);
    ~TFrmEscolhaRede() override;

    // Handlers, named as the layout binds them.
    void FormCreate();
    void DBGrid1DblClick();
    void TimerFechaTelaTimer();
    void Image3Click();

    QTableView *DBGrid1;
    QLabel *Image1;
    QLabel *LblVersaoModulo;
    ClickableLabel *Image3;
    NetworkTableModel *FDMTbRedes;
    // 1000 ms; armed when the window is shown with exactly one network.
    QTimer TimerFechaTela;
    // A network named on the command line (description or number): the
    // chooser takes it by itself after TimerFechaTela, as it takes the one
    // network of a list of one; a name the list does not hold ends the
    // program as an unusable list does.
    void setChosenNetwork(const QString &name) { m_chosenNetwork = name; }
    // The box of a start at login while the server does not answer; null
    // before the first failure.
    ServerWaitBox *serverWaitBox() const { return m_waitBox; }

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void connectToCurrent();
    void reportUnusableList();
    void waitForServer(const QString &network, const QString &reason);

    TDM &m_dm;
    QString m_networkListPath;
    QWidget *m_mainWindow;
    QString m_listProblem; // why the list offers no network; empty when it does
    bool m_waitForServer;
    QString m_chosenNetwork;
    ServerWaitBox *m_waitBox = nullptr;
};

// The chooser while it exists; empty otherwise.
extern TFrmEscolhaRede *FrmEscolhaRede;
