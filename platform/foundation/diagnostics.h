#pragma once
// Printed diagnostic lines as log messages of the category "stagewright.diagnostics" at debug level,
// which is off unless the logging rules turn it on (the editor's --verbose, or
// QT_LOGGING_RULES="stagewright.diagnostics.debug=true"). The editor and the test programs print
// through it, so neither says more than warnings and errors unless asked.

#include "platform/foundation/output.h"

namespace platform {

// A print sink that hands each line to the diagnostics category.
PrintSink diagnosticsSink();

} // namespace platform
