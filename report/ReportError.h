#pragma once

#include "util/AppError.h"

// A print that cannot go on: a template that does not load or prepare, a
// data view that fails, an image that does not decode, a device that
// refuses. The message is fit for the user and names the cause.
class ReportError : public AppError {
public:
    using AppError::AppError;
};
