#pragma once

#include "CommandLine.h"
#include "WidgetDialogs.h"

#include <memory>

class ExplorerWindow;
class SessionEnd;
class TDM;
class TDMrb;
class TfrmBandeli;

// The program's start, in its order: the data module DM, the report data
// module DMrb, the main window frmBandeli (whose creation shows the network
// chooser), then the message loop. With --demo the demo store is prepared
// between DM and DMrb. The program object owns everything it creates and
// lives until the loop has ended.
class BandeliProgram {
public:
    explicit BandeliProgram(CommandLine commandLine);
    ~BandeliProgram();
    Q_DISABLE_COPY_MOVE(BandeliProgram) // owns the connection and the windows

    // Everything before the message loop. Returns the exit status when the
    // program already ended (the chooser could not connect, the user quit,
    // the demo folder could not be made), or -1 when the loop is to run.
    int start();
    // start(), then the message loop; returns the exit status.
    int run();

    TfrmBandeli *window() const { return m_window.get(); }

private:
    bool prepareDemo();
    // --check-templates: connects through the chooser, proves every
    // template the queues use and prints one line each. Returns the exit
    // status.
    int checkTemplates();
    // The demo's data folder: the one given, or "Banco" beside the program.
    QString demoFolder() const;

    CommandLine m_commandLine;
    WidgetDialogs m_dialogs;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TDMrb> m_dmrb;
    std::unique_ptr<TfrmBandeli> m_window;
    std::unique_ptr<ExplorerWindow> m_explorer; // made at the first Ctrl+R
    std::unique_ptr<SessionEnd> m_sessionEnd;
};
