#pragma once

#include "connection/ConnectionSettings.h"

#include <QString>

class AppError;

// What a person at the store can do about a connection that failed, in
// one Portuguese sentence, told from the driver's error: a refused login,
// a database the login cannot open, a server that does not answer. Empty
// when the error says nothing a person could act on; the driver's own
// words then stand alone. serverLink: false for the embedded engine, whose
// own messages already say what is wrong. encryption: what the network
// list asks of the link; when it is required and the server answered but
// no encrypted link came of it, the advice says so.
QString connectionAdvice(const AppError &error, bool serverLink = true,
                         LinkEncryption encryption = LinkEncryption::Optional);

// The advice, then the system's own words after a blank line.
QString withConnectionAdvice(const AppError &error, bool serverLink = true,
                             LinkEncryption encryption = LinkEncryption::Optional);
