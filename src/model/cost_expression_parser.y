/* Grammar of the cost-coefficient expressions. Values are unsigned so that
   +, -, * and negation wrap in 32 bits; / and % truncate toward zero. */
%code top {
#include <cstddef>
#include <cstdint>

#include "model/cost_expression_context.h"
#include "model/parser_token_name.h"

/* Token names in syntax-error messages go through the shared helper. */
#define yytnamerr parser_token_display_name
/* The stack holds 200 states and never grows. */
#define YYINITDEPTH 200
#define YYMAXDEPTH 200
}

%define api.prefix {cost_expression_}
%define api.pure full
%define api.value.type {uint32_t}
%define parse.error verbose
%param {CostParseContext* context}

%code requires {
struct CostParseContext;
}

%code {
static void cost_expression_error(CostParseContext* context, const char* message)
{
    cost_expression_parse_error(context, message);
}

static uint32_t divide(uint32_t a, uint32_t b)
{
    int32_t x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
    if (y == -1)
        return 0u - a;
    return static_cast<uint32_t>(x / y);
}

static uint32_t remainder_of(uint32_t a, uint32_t b)
{
    int32_t x = static_cast<int32_t>(a), y = static_cast<int32_t>(b);
    if (y == -1)
        return 0;
    return static_cast<uint32_t>(x % y);
}
}

%token YYEOF 0 "$end"
%token NUM
%left '+' '-'
%left '*' '/' '%'
%precedence UMINUS

%%

answer:
    exp                     { context->result = $1; }
    ;

exp:
    NUM                     { $$ = $1; }
  | exp '+' exp             { $$ = $1 + $3; }
  | exp '-' exp             { $$ = $1 - $3; }
  | exp '*' exp             { $$ = $1 * $3; }
  | exp '/' exp             {
                                if ($3 == 0) {
                                    cost_expression_error(context, "division by 0");
                                    context->result = 0;
                                    YYABORT;
                                }
                                $$ = divide($1, $3);
                            }
  | exp '%' exp             {
                                if ($3 == 0) {
                                    cost_expression_error(context, "division by 0");
                                    context->result = 0;
                                    YYABORT;
                                }
                                $$ = remainder_of($1, $3);
                            }
  | '-' exp %prec UMINUS    { $$ = 0u - $2; }
  | '(' exp ')'             { $$ = $2; }
  ;

%%
