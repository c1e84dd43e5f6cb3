/*
 * Renders source ranges as text and builds the syntax error line from them, with the report going
 * through the same text function so both wordings agree.
 */
#include "veliq/veliq_location.h"

#include "runtime/messages.h"

std::string veliq_location_to_string(const VeliqLocation& location)
{
    // With last_column exclusive, columns 5 to 6 are one character: 5 < 6 - 1 fails, so only "1.5"
    // is printed.
    std::string text = format_message("%d.%d", location.first_line, location.first_column);
    if (location.first_line != location.last_line)
        text += format_message("-%d.%d", location.last_line, location.last_column);
    else if (location.first_column < location.last_column - 1)
        text += format_message("-%d", location.last_column);
    return text;
}

std::string veliq_syntax_error_text(const VeliqLocation& location, const std::string& message)
{
    return "incorrect syntax of the expression: " + message + " (located at " +
           veliq_location_to_string(location) + ")";
}

void report_veliq_syntax_error(const VeliqLocation& location, const std::string& message)
{
    report_error(veliq_syntax_error_text(location, message));
}
