#pragma once
// Parsing VELIQ text in tests: the outcome of one parse with the messages
// it printed and the state of the type table afterwards.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/exit_status.h"
#include "veliq/read_veliq_property.h"
#include "veliq/veliq_expr.h"
#include "veliq/veliq_printer.h"

struct VeliqParseOutcome {
    int code = -1;
    std::string messages;  // everything written to stderr
    VeliqExpr result;
    uint32_t status = 0;  // exit status after the parse
    size_t scopes = 0;    // open scopes of the type table after the parse
    size_t names = 0;     // names in the type table after the parse
};

inline FILE* veliq_text_file(const std::string& text)
{
    FILE* f = tmpfile();
    fwrite(text.data(), 1, text.size(), f);
    rewind(f);
    return f;
}

// Declares test variables in the predicate's scope: a to e Boolean and
// dynamic, s a string, m and n numbers, X a set of places.
inline void declare_veliq_test_variables(VeliqTypeScope& scope)
{
    for (const char* name : {"a", "b", "c", "d", "e"})
        scope.declare(name, VeliqDeclaration{VeliqType::scalar(VELIQ_TYPE_BOOLEAN), false});
    scope.declare("s", VeliqDeclaration{VeliqType::scalar(VELIQ_TYPE_STRING), true});
    scope.declare("m", VeliqDeclaration{VeliqType::scalar(VELIQ_TYPE_NUMERICAL), true});
    scope.declare("n", VeliqDeclaration{VeliqType::scalar(VELIQ_TYPE_NUMERICAL), true});
    scope.declare("X", VeliqDeclaration{VeliqType::make(VELIQ_TYPE_PLACE, 1), true});
}

inline VeliqParseOutcome veliq_parse_text(const std::string& text, bool with_variables = false)
{
    VeliqParseOutcome out;
    g_exit_status.store(0);
    VeliqTypeScope scope;
    open_veliq_type_scope(scope);
    if (with_variables) {
        declare_veliq_test_variables(scope);
        scope.open_scope();
    }
    FILE* f = veliq_text_file(text);
    testing::internal::CaptureStderr();
    out.code = parse_veliq_file(f, scope, out.result);
    out.messages = testing::internal::GetCapturedStderr();
    fclose(f);
    out.status = g_exit_status.load();
    if (with_variables)
        scope.close_scope();
    out.scopes = scope.scope_count();
    out.names = scope.name_count();
    g_exit_status.store(0);
    return out;
}

// The tree of an accepted text; fails the test otherwise.
inline VeliqExpr veliq_parse_ok(const std::string& text, bool with_variables = false)
{
    VeliqParseOutcome out = veliq_parse_text(text, with_variables);
    EXPECT_EQ(out.code, 0) << text << "\n" << out.messages;
    EXPECT_EQ(out.messages, "") << text;
    return std::move(out.result);
}

inline std::string veliq_syntax_message(const std::string& message)
{
    return "\nError: incorrect syntax of the expression: " + message + "\n";
}
