/*
 * Reads .g text into an StgNet and splits transition names into signal, sign and instance.
 * read_g_file opens the file and hands the stream to parse_g, where the scanner fills the net,
 * arcs are connected after a complete scan, and everything is sorted last.
 */
#include "compose/g_reader.h"

#include <cerrno>
#include <fstream>

#include <sys/stat.h>

#include "compose/g_scanner.h"
#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "formats/pnml_net_reader.h"

std::unique_ptr<StgNet> read_g_file(const std::string& file_name)
{
    struct stat info;
    // Opening a directory as an ifstream can succeed on Linux, so it is ruled out first.
    if (stat(file_name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        report_error(cannot_read_message(file_name, EISDIR));
        return nullptr;
    }
    std::ifstream input(file_name);
    if (!input) {
        report_error(cannot_open_input_message(file_name));
        return nullptr;
    }
    return parse_g(input, file_name);
}

namespace {

// The bytes left in a seekable input; 0 when it cannot seek. The position
// and the state of the input are kept.
size_t bytes_left(std::istream& input)
{
    std::streambuf* buffer = input.rdbuf();
    if (!buffer)
        return 0;
    const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1))
        return 0;
    const std::streampos end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
    buffer->pubseekpos(here, std::ios::in);
    return end == std::streampos(-1) || end < here ? 0 : static_cast<size_t>(end - here);
}

}  // namespace

std::unique_ptr<StgNet> parse_g(std::istream& input, const std::string& file_name)
{
    auto net = std::make_unique<StgNet>();
    int result;
    {
        GFileScanner scanner(input, file_name, *net, bytes_left(input));
        result = scanner.yylex();
        if (result == 0)
            scanner.connect_arcs();
    }
    // A stopped run discards the net even if the scan itself succeeded.
    if (result != 0 || run_stopped())
        return nullptr;
    // Nodes are sorted before their arc lists, whose order depends on the nodes' order.
    net->sort_signals();
    sort_places_by_name(*net);
    sort_transitions_by_name(*net);
    sort_place_arcs(*net);
    sort_stg_transition_arcs(*net);
    return net;
}

TransitionSign transition_sign(std::string_view name, size_t signal_end)
{
    TransitionSign sign = SIGN_TOGGLE;
    // Without a sign or suffix signal_end is npos, the loop is skipped and the sign stays toggle.
    // The scan stops at the slash.
    for (size_t i = signal_end; i < name.size() && name[i] != '/'; ++i) {
        if (name[i] == '+')
            sign = SIGN_PLUS;
        else if (name[i] == '-')
            sign = SIGN_MINUS;
    }
    return sign;
}

TransitionLabel parse_transition_label(const std::string& name)
{
    TransitionLabel label;
    // `req-/3` gives signal req, minus, instance 3; a bare `req` is all signal name and keeps the
    // default instance.
    size_t end = name.find_first_of("+-~/");
    label.signal_name = name.substr(0, end);
    label.sign = transition_sign(name, end);
    size_t slash = end == std::string::npos ? end : name.find('/', end);
    if (slash != std::string::npos) {
        unsigned n = 0;
        for (size_t i = slash + 1; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i)
            n = n * 10 + static_cast<unsigned>(name[i] - '0');
        label.instance = n;
    }
    return label;
}
