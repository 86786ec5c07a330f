#pragma once
// The one place printed diagnostic lines go through, so tests can capture them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Prints one line (a newline is added) to standard output, or to the installed sink.
void printLine(std::string_view line);

using PrintSink = std::function<void(std::string_view)>;
// Installs a sink and returns the previous one (an empty sink means standard output).
PrintSink setPrintSink(PrintSink sink);

// Collects every printed line while it lives (tests).
class CapturedOutput {
public:
    CapturedOutput();
    ~CapturedOutput();
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
    PrintSink previous_;
};

} // namespace platform
