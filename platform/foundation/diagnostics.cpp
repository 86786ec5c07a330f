/*
 * Sends each printed line as a debug message of a Qt logging category that, by default, logs info
 * and above.
 */
#include "platform/foundation/diagnostics.h"

#include <QLoggingCategory>
#include <QString>

namespace platform {

namespace {
Q_LOGGING_CATEGORY(diagnostics, "stagewright.diagnostics", QtInfoMsg)
} // namespace

PrintSink diagnosticsSink() {
    return [](std::string_view line) {
        qCDebug(diagnostics).noquote() << QString::fromUtf8(line.data(), qsizetype(line.size()));
    };
}

} // namespace platform
