/* The VELIQ grammar: a pure LALR(1) parser with locations, lookahead
   correction and verbose syntax errors. Every action type-checks its
   operands (veliq_type_rules.h) before it builds the node. */
%code requires {
// The location record is plain data, so the parser stacks may grow.
#define VELIQ_YYLTYPE_IS_TRIVIAL 1
#include <cstdint>
#include <string>

#include "veliq/veliq_expr.h"
#include "veliq/veliq_location.h"
#include "veliq/veliq_type.h"
#include "veliq/veliq_type_rules.h"
}

%code provides {
// The next token of the scanner (veliq_scanner.h), with its value and range;
// 0 at the end of the input and after a lexical error.
int scan_veliq_token(VELIQ_YYSTYPE* value, VeliqLocation* location, void* scanner);

// Parses one predicate from the scanner. 0: accepted, the predicate is in
// `result`; 1: a syntax or type error was reported; 2: memory exhausted.
// `result` is assigned only on acceptance.
int parse_veliq_predicate(void* scanner, VeliqTypeScope* scope, VeliqExpr* result);
}

%code {
#include "model/parser_token_name.h"
#include "veliq/veliq_scanner.h"

#include <cstring>

// Token names in messages; bison's own undefined token keeps its
// traditional name.
static std::ptrdiff_t veliq_token_display_name(char* dest, const char* name)
{
  if (std::strcmp(name, "\"invalid token\"") == 0)
    name = "$undefined";
  return parser_token_display_name(dest, name);
}
#define yytnamerr veliq_token_display_name
#define veliq_yylex scan_veliq_token

static void veliq_yyerror(VeliqLocation* location, void* scanner, VeliqTypeScope*, VeliqExpr*,
                          const char* message)
{
  // After a read failure the input ended early: that error says it all.
  if (!veliq_scanner_read_failed(scanner))
    report_veliq_syntax_error(*location, message);
}
}

%define api.prefix {veliq_yy}
%define api.pure full
%define api.location.type {VeliqLocation}
%define parse.error verbose
%define parse.lac full
%locations
%lex-param {void* scanner}
%parse-param {void* scanner} {VeliqTypeScope* scope} {VeliqExpr* result}

%union {
  std::string* text;
  int32_t number;
  uint32_t run;
  VeliqParseValue* value;
  VeliqBinding* binding;
  VeliqBindingList* bindings;
}

%token VELIQ_YYEOF 0 "$end"
%token <text> TOK_STR
%token <number> TOK_NUM
%token <text> TOK_ID
%token <run> TOK_STATE TOK_ENABLED TOK_NXT
%token TOK_TRUE TOK_FALSE
%token TOK_FORALL TOK_EXISTS TOK_XORSUM TOK_THRESHOLD TOK_GATHER TOK_LET
%token TOK_SUCHTHAT TOK_DOTDOT

%right '?' ':'
%left TOK_IFF
%right TOK_IMPL
%left '|'
%left '^'
%left '&'
%nonassoc '=' '>' '<' TOK_GEQ TOK_LEQ TOK_NEQ
%nonassoc TOK_IN
%left '+' '-' '\\'
%left '*' '/' '%'
%precedence 'C' 'E' 'P' 'T' 'S' '#' '~' TOK_PLS TOK_TRAN TOK_SIG TOK_EVS TOK_CONDS TOK_POSTSET
       TOK_PRESET TOK_UMINUS TOK_ISMINUS TOK_ISPLUS TOK_ISLOCAL TOK_ISDUMMY TOK_ISINTERNAL
       TOK_ISOUTPUT TOK_ISINPUT TOK_ISCUTOFF TOK_ISINIT TOK_DOWNCLOSE TOK_TRIG TOK_NAME
       TOK_LEN TOK_STRING TOK_CARD TOK_SS TOK_TT TOK_PP TOK_FAIL
%precedence TOK_NXT '['

%type <value> exp expnlst st threshold
%type <binding> decl_in decl_eq
%type <bindings> decl_in_nlst decl_eq_nlst

%destructor { delete $$; } <text> <value>
%destructor { discard_veliq_binding(*scope, $$); } <binding>
%destructor { discard_veliq_bindings(*scope, $$); } <bindings>

%start answer

%%

answer:
  exp { if (!veliq_rule_answer($1, @1, result)) YYABORT; }
;

exp:
  TOK_TRUE  { $$ = new_veliq_value(make_veliq_bool(true), VeliqType::scalar(VELIQ_TYPE_BOOLEAN), true); }
| TOK_FALSE { $$ = new_veliq_value(make_veliq_bool(false), VeliqType::scalar(VELIQ_TYPE_BOOLEAN), true); }
| TOK_NUM   { $$ = new_veliq_value(make_veliq_number($1), VeliqType::scalar(VELIQ_TYPE_NUMERICAL), true); }
| TOK_STR   { $$ = new_veliq_value(make_veliq_string(std::move(*$1)), VeliqType::scalar(VELIQ_TYPE_STRING), true); delete $1; }
| TOK_ID    { if (!($$ = veliq_rule_identifier(*scope, $1, @1))) YYABORT; }
| TOK_FAIL exp { if (!($$ = veliq_rule_prefix(VELIQ_FAIL, 0, $2, @2))) YYABORT; }
| TOK_STATE exp %prec TOK_UMINUS { if (!($$ = veliq_rule_prefix(VELIQ_STATE, $1, $2, @2))) YYABORT; }
| TOK_ENABLED exp %prec TOK_UMINUS { if (!($$ = veliq_rule_prefix(VELIQ_ENABLED, $1, $2, @2))) YYABORT; }
| exp TOK_NXT { if (!($$ = veliq_rule_prefix(VELIQ_NEXT, $2, $1, @1))) YYABORT; }
| 'C' exp { if (!($$ = veliq_rule_prefix(VELIQ_CONDITION_AT, 0, $2, @2))) YYABORT; }
| 'E' exp { if (!($$ = veliq_rule_prefix(VELIQ_EVENT_AT, 0, $2, @2))) YYABORT; }
| 'P' exp { if (!($$ = veliq_rule_prefix(VELIQ_PLACE_AT, 0, $2, @2))) YYABORT; }
| 'T' exp { if (!($$ = veliq_rule_prefix(VELIQ_TRANSITION_AT, 0, $2, @2))) YYABORT; }
| 'S' exp { if (!($$ = veliq_rule_prefix(VELIQ_SIGNAL_AT, 0, $2, @2))) YYABORT; }
| TOK_PP exp { if (!($$ = veliq_rule_prefix(VELIQ_PLACES_MATCHING, 0, $2, @2))) YYABORT; }
| TOK_TT exp { if (!($$ = veliq_rule_prefix(VELIQ_TRANSITIONS_MATCHING, 0, $2, @2))) YYABORT; }
| TOK_SS exp { if (!($$ = veliq_rule_prefix(VELIQ_SIGNALS_MATCHING, 0, $2, @2))) YYABORT; }
| '#' exp { if (!($$ = veliq_rule_prefix(VELIQ_NUMBER_OF, 0, $2, @2))) YYABORT; }
| TOK_NAME exp { if (!($$ = veliq_rule_prefix(VELIQ_NAME_OF, 0, $2, @2))) YYABORT; }
| TOK_STRING exp { if (!($$ = veliq_rule_prefix(VELIQ_TO_STRING, 0, $2, @2))) YYABORT; }
| TOK_LEN exp { if (!($$ = veliq_rule_prefix(VELIQ_LENGTH, 0, $2, @2))) YYABORT; }
| TOK_DOWNCLOSE exp { if (!($$ = veliq_rule_prefix(VELIQ_DOWNCLOSE, 0, $2, @2))) YYABORT; }
| TOK_TRIG exp { if (!($$ = veliq_rule_prefix(VELIQ_TRIGGERS, 0, $2, @2))) YYABORT; }
| TOK_ISINIT exp { if (!($$ = veliq_rule_prefix(VELIQ_IS_INIT, 0, $2, @2))) YYABORT; }
| TOK_ISCUTOFF exp { if (!($$ = veliq_rule_prefix(VELIQ_IS_CUTOFF, 0, $2, @2))) YYABORT; }
| TOK_ISINPUT exp { if (!($$ = veliq_rule_prefix(VELIQ_IS_INPUT, 0, $2, @2))) YYABORT; }
| TOK_ISOUTPUT exp { if (!($$ = veliq_rule_prefix(VELIQ_IS_OUTPUT, 0, $2, @2))) YYABORT; }
| TOK_ISINTERNAL exp { if (!($$ = veliq_rule_prefix(VELIQ_IS_INTERNAL, 0, $2, @2))) YYABORT; }
| TOK_ISDUMMY exp { if (!($$ = veliq_rule_prefix(VELIQ_IS_DUMMY, 0, $2, @2))) YYABORT; }
| TOK_ISLOCAL exp { if (!($$ = veliq_rule_prefix(VELIQ_IS_LOCAL, 0, $2, @2))) YYABORT; }
| TOK_ISPLUS exp { if (!($$ = veliq_rule_prefix(VELIQ_IS_PLUS, 0, $2, @2))) YYABORT; }
| TOK_ISMINUS exp { if (!($$ = veliq_rule_prefix(VELIQ_IS_MINUS, 0, $2, @2))) YYABORT; }
| '~' exp { if (!($$ = veliq_rule_prefix(VELIQ_NOT, 0, $2, @2))) YYABORT; }
| '-' exp %prec TOK_UMINUS { if (!($$ = veliq_rule_prefix(VELIQ_NEGATE, 0, $2, @2))) YYABORT; }
| TOK_PRESET exp { if (!($$ = veliq_rule_prefix(VELIQ_PRESET, 0, $2, @2))) YYABORT; }
| TOK_POSTSET exp { if (!($$ = veliq_rule_prefix(VELIQ_POSTSET, 0, $2, @2))) YYABORT; }
| TOK_CONDS exp { if (!($$ = veliq_rule_prefix(VELIQ_CONDITIONS_OF, 0, $2, @2))) YYABORT; }
| TOK_EVS exp { if (!($$ = veliq_rule_prefix(VELIQ_EVENTS_OF, 0, $2, @2))) YYABORT; }
| TOK_PLS exp { if (!($$ = veliq_rule_prefix(VELIQ_PLACES_OF, 0, $2, @2))) YYABORT; }
| TOK_TRAN exp { if (!($$ = veliq_rule_prefix(VELIQ_TRANSITIONS_OF, 0, $2, @2))) YYABORT; }
| TOK_SIG exp { if (!($$ = veliq_rule_prefix(VELIQ_SIGNALS_OF, 0, $2, @2))) YYABORT; }
| TOK_CARD exp { if (!($$ = veliq_rule_prefix(VELIQ_CARD, 0, $2, @2))) YYABORT; }
| exp TOK_IMPL exp { if (!($$ = veliq_rule_connective(VELIQ_IMPLIES, $1, @1, $3, @3))) YYABORT; }
| exp TOK_IFF exp { if (!($$ = veliq_rule_connective(VELIQ_IFF, $1, @1, $3, @3))) YYABORT; }
| exp '+' exp { if (!($$ = veliq_rule_binary(VELIQ_ADD, $1, @1, $3, @3, @$))) YYABORT; }
| exp '-' exp { if (!($$ = veliq_rule_binary(VELIQ_SUB, $1, @1, $3, @3, @$))) YYABORT; }
| exp '*' exp { if (!($$ = veliq_rule_binary(VELIQ_MUL, $1, @1, $3, @3, @$))) YYABORT; }
| exp '/' exp { if (!($$ = veliq_rule_binary(VELIQ_DIV, $1, @1, $3, @3, @$))) YYABORT; }
| exp '%' exp { if (!($$ = veliq_rule_binary(VELIQ_MOD, $1, @1, $3, @3, @$))) YYABORT; }
| exp '=' exp { if (!($$ = veliq_rule_binary(VELIQ_EQ, $1, @1, $3, @3, @$))) YYABORT; }
| exp TOK_NEQ exp { if (!($$ = veliq_rule_binary(VELIQ_NE, $1, @1, $3, @3, @$))) YYABORT; }
| exp '<' exp { if (!($$ = veliq_rule_binary(VELIQ_LT, $1, @1, $3, @3, @$))) YYABORT; }
| exp TOK_LEQ exp { if (!($$ = veliq_rule_binary(VELIQ_LE, $1, @1, $3, @3, @$))) YYABORT; }
| exp '>' exp { if (!($$ = veliq_rule_binary(VELIQ_GT, $1, @1, $3, @3, @$))) YYABORT; }
| exp TOK_GEQ exp { if (!($$ = veliq_rule_binary(VELIQ_GE, $1, @1, $3, @3, @$))) YYABORT; }
| exp '\\' exp { if (!($$ = veliq_rule_binary(VELIQ_DIFFERENCE, $1, @1, $3, @3, @$))) YYABORT; }
| exp TOK_IN exp { if (!($$ = veliq_rule_in($1, @1, $3, @3, @$))) YYABORT; }
| exp '[' exp TOK_DOTDOT exp ']' { if (!($$ = veliq_rule_substring($1, @1, $3, @3, $5, @5))) YYABORT; }
| exp '[' exp TOK_DOTDOT ']' { if (!($$ = veliq_rule_substring($1, @1, $3, @3, nullptr, @4))) YYABORT; }
| exp '[' TOK_DOTDOT exp ']' { if (!($$ = veliq_rule_substring($1, @1, nullptr, @3, $4, @4))) YYABORT; }
| exp '?' exp ':' exp { if (!($$ = veliq_rule_if($1, @1, $3, @3, $5, @5, @$))) YYABORT; }
| exp '&' exp { if (!($$ = veliq_rule_connective(VELIQ_AND, $1, @1, $3, @3))) YYABORT; }
| exp '|' exp { if (!($$ = veliq_rule_connective(VELIQ_OR, $1, @1, $3, @3))) YYABORT; }
| exp '^' exp { if (!($$ = veliq_rule_connective(VELIQ_XOR, $1, @1, $3, @3))) YYABORT; }
| threshold '(' expnlst ')' { if (!($$ = veliq_rule_threshold_list($1, $3, @3))) YYABORT; }
| '{' expnlst '}' { $$ = $2; }
| TOK_FORALL decl_in_nlst st '{' exp '}' { if (!($$ = veliq_rule_quantifier(*scope, VELIQ_FORALL, $2, $3, $5, @5))) YYABORT; }
| TOK_EXISTS decl_in_nlst st '{' exp '}' { if (!($$ = veliq_rule_quantifier(*scope, VELIQ_EXISTS, $2, $3, $5, @5))) YYABORT; }
| TOK_XORSUM decl_in_nlst st '{' exp '}' { if (!($$ = veliq_rule_quantifier(*scope, VELIQ_XORSUM, $2, $3, $5, @5))) YYABORT; }
| threshold decl_in st '{' exp '}' { if (!($$ = veliq_rule_threshold_binder(*scope, $1, $2, $3, $5, @5))) YYABORT; }
| TOK_GATHER decl_in st '{' exp '}' { if (!($$ = veliq_rule_gather(*scope, $2, $3, @3, $5, @5))) YYABORT; }
| TOK_LET decl_eq_nlst '{' exp '}' { if (!($$ = veliq_rule_let(*scope, $2, $4, @4))) YYABORT; }
| '(' exp ')' { $$ = $2; }
;

expnlst:
  exp { $$ = veliq_rule_list_start($1); }
| expnlst ',' exp { if (!($$ = veliq_rule_list_append($1, @1, $3))) YYABORT; }
;

decl_in:
  TOK_ID TOK_IN exp { if (!($$ = veliq_rule_decl_in(*scope, $1, $3, @3))) YYABORT; }
;

decl_in_nlst:
  decl_in { $$ = new VeliqBindingList; $$->items.push_back($1); }
| decl_in_nlst ',' decl_in { $$ = $1; $$->items.push_back($3); }
;

decl_eq:
  TOK_ID '=' exp { if (!($$ = veliq_rule_decl_eq(*scope, $1, $3, @3))) YYABORT; }
;

decl_eq_nlst:
  decl_eq { $$ = new VeliqBindingList; $$->items.push_back($1); }
| decl_eq_nlst ',' decl_eq { $$ = $1; $$->items.push_back($3); }
;

st:
  %empty { $$ = new_veliq_value(make_veliq_bool(true), VeliqType::scalar(VELIQ_TYPE_BOOLEAN), true); }
| TOK_SUCHTHAT exp { if (!($$ = veliq_rule_such_that($2, @2))) YYABORT; }
;

threshold:
  TOK_THRESHOLD { $$ = new_veliq_value(make_veliq_number(2), VeliqType::scalar(VELIQ_TYPE_NUMERICAL), true); }
| TOK_THRESHOLD '[' exp ']' { if (!($$ = veliq_rule_threshold_bracket($3, @3))) YYABORT; }
;

%%

int parse_veliq_predicate(void* scanner, VeliqTypeScope* scope, VeliqExpr* result)
{
  return veliq_yyparse(scanner, scope, result);
}
