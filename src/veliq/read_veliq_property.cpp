/*
 * Turns the text of a predicate, or the file it names, into a checked expression tree. Either
 * source becomes an open stream, which is parsed against a fresh type table and then closed. A
 * failure at any step ends in the same fail node, so callers need to test only for that.
 */
#include "veliq/read_veliq_property.h"

#include <cerrno>
#include <string>

#include <sys/stat.h>

#include "runtime/exit_status.h"
#include "runtime/messages.h"
#include "runtime/temp_files.h"
#include "veliq/veliq_grammar.hpp"
#include "veliq/veliq_nesting.h"
#include "veliq/veliq_scanner.h"

namespace {

VeliqExpr read_failure()
{
    return make_veliq_fail("Failed to read the property");
}

// The file to read the predicate from, rewound; null after an error.
FILE* open_predicate_input(const std::string& data, std::string& name)
{
    if (!data.empty() && data[0] == '@') {
        name = data.substr(1);
        struct stat info;
        // Opening a directory for reading can succeed and fail only at the first read, so it is
        // turned away here with a message of its own.
        if (stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            report_error(cannot_read_message(name, EISDIR));
            return nullptr;
        }
        FILE* file = fopen(name.c_str(), "rb");
        if (!file)
            report_error(cannot_open_input_message(name));
        return file;
    }
    FILE* file = create_temp_file();
    if (!file)
        return nullptr;
    // The scanner reads from a stream, so inline text goes through a temporary file; the flush
    // brings out write errors still held back by buffering.
    if (fwrite(data.data(), 1, data.size(), file) != data.size() || fflush(file) != 0) {
        report_error("cannot write a file");
        fclose(file);
        return nullptr;
    }
    rewind(file);
    return file;
}

}  // namespace

void open_veliq_type_scope(VeliqTypeScope& scope)
{
    declare_veliq_predefined_names(scope);
    scope.open_scope();
}

int parse_veliq_file(FILE* file, VeliqTypeScope& scope, VeliqExpr& result, const std::string& name)
{
    void* scanner = create_veliq_scanner();
    attach_veliq_scanner(scanner, file, name);
    int code = parse_veliq_predicate(scanner, &scope, &result);
    destroy_veliq_scanner(scanner);
    return code;
}

VeliqExpr read_veliq_property(const std::string& data)
{
    std::string name;
    FILE* file = open_predicate_input(data, name);
    if (!file)
        return read_failure();
    VeliqTypeScope scope;
    open_veliq_type_scope(scope);
    VeliqExpr result;
    int code = parse_veliq_file(file, scope, result, name);
    fclose(file);
    // Closes the inner scope that open_veliq_type_scope left open.
    scope.close_scope();
    // A lexical error, after which the parser may have accepted what it saw,
    // shows only in the exit status.
    if (code != 0 || run_stopped())
        return read_failure();
    if (!check_veliq_nesting(result))
        return read_failure();
    return result;
}
