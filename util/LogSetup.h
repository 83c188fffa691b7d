#pragma once

#include <QString>

// Setting up where the log goes, for program start and the About box.
// (Kept apart from Log.h, which nearly every file includes.)

// Qt's own messages (its warnings, the SQL drivers', the print system's)
// go to the same log, as "qt <kind>: <text>". Fatal messages keep Qt's
// default ending after they are logged.
void installQtMessageHandler();

// The file set by setLogFile(); empty when there is none.
QString logFilePath();
