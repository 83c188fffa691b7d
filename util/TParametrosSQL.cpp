/*
 * Defines the default constructor; every member starts from its in-class initializer.
 */
#include "TParametrosSQL.h"

TParametrosSQL::TParametrosSQL() = default;
