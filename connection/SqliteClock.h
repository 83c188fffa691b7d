#pragma once

// The embedded engine's "now" (GetDate(), Current_Timestamp, column
// defaults) comes from the program's clock seam rather than straight from
// the operating system, so that the queues' stamps and the workstation's
// "today" agree, also in tests that fix or move the clock.
//
// It is done in SQLite's file-system layer (the one place SQLite asks for
// the time), not in the statement text: the database files stay readable
// and writable by any other SQLite tool, whose defaults keep their usual
// meaning there.
namespace SqliteClock {

// The name of the file-system layer to open databases with; registered on
// first use. Everything but the time is the platform's default layer.
const char *vfsName();

}
