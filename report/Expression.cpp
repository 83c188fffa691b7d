/*
 * Parses the text of a report expression into a tree of Nodes and evaluates that tree against an
 * ExpressionScope. ExpressionParser reads tokens one at a time with advance() and descends by
 * precedence: or, and, not, one comparison, + - &, * /, unary minus, then literals, parameters,
 * View.Column fields, parentheses and function calls. While parsing it records in the Expression
 * the parameters, views and fields used and whether PageCount() appears. Nesting depth and node
 * count are capped, and only the first error message is kept. evaluateNode walks the tree
 * recursively, raising ReportError on integer overflow or on arithmetic with a value that is not a
 * number.
 */
#include "Expression.h"

#include "ReportError.h"
#include "ValueFormat.h"

#include <QtNumeric>

#include <limits>
#include <optional>
#include <vector>

struct Expression::Node {
    enum class Op {
        Literal, Parameter, Field, Not, Negate,
        Or, And, Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
        Plus, Minus, Times, Divide, Concat,
        PageNo, PageCount, Today, Now, If, Format, Upper, Trim, Coalesce,
    };
    Op op = Op::Literal;
    // Only Literal reads value; a null literal keeps it invalid.
    QVariant value;  // Literal
    QString name;    // Parameter; Field: the view
    QString column;  // Field
    // The children, owned by the node: one for Not and Negate, two for binary operators, the
    // arguments in order for a function.
    std::vector<std::unique_ptr<Node>> args;
};

namespace {
using Node = Expression::Node;
using Op = Node::Op;

struct Token {
    enum class Kind { End, Number, String, Name, Parameter, Symbol };
    Kind kind = Kind::End;
    QString text;
    // The index of the token's first character after skipped spaces; errors report it plus one.
    int position = 0;
};

struct FunctionInfo {
    const char *name;
    Op op;
    int minArgs;
    // The argument count is checked against minArgs and maxArgs only after all arguments are
    // parsed.
    int maxArgs;
    const char *call; // as a person writes it, the arguments named
    const char *help;
};
// Names are matched without regard to case, so "PAGENO()" calls PageNo. Coalesce takes from 1 to
// 16 arguments; Format's second argument is further checked by the parser.
constexpr FunctionInfo functions[] = {
    {"pageno", Op::PageNo, 0, 0, "PageNo()", "O número da página"},
    {"pagecount", Op::PageCount, 0, 0, "PageCount()", "O total de páginas do documento"},
    {"today", Op::Today, 0, 0, "Today()", "A data de hoje"},
    {"now", Op::Now, 0, 0, "Now()", "A data e a hora da impressão"},
    {"if", Op::If, 3, 3, "If(condição, valor se sim, valor se não)", "Um de dois valores, conforme a condição"},
    {"format", Op::Format, 2, 2, "Format(valor, 'money')", "O valor escrito num formato (money, quantity, date, ...)"},
    {"upper", Op::Upper, 1, 1, "Upper(texto)", "O texto em maiúsculas"},
    {"trim", Op::Trim, 1, 1, "Trim(texto)", "O texto sem espaços no começo e no fim"},
    {"coalesce", Op::Coalesce, 1, 16, "Coalesce(a, b, ...)", "O primeiro valor que não é nulo"},
};

bool isNumber(const QVariant &v)
{
    // Only these six types count as numbers: a numeric string, a bool and a null value do not.
    switch (v.typeId()) {
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool isIntegral(const QVariant &v)
{
    return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// True for an invalid QVariant, as the null literal gives, and for a null value of any type.
bool isNull(const QVariant &v) { return !v.isValid() || v.isNull(); }

QString asText(const QVariant &v) { return ValueFormat::apply(v, QString()); }

// The order of the tests decides the kind of comparison. Two numbers compare as doubles, so 2 =
// 2.0 is true; when either side is a bool, both are reduced to their truth, so 'x' = true is true;
// a date against a date or date-time compares as date-times; anything else compares as text,
// case-sensitively.
int compare(const QVariant &a, const QVariant &b)
{
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return int(expressionTruth(a)) - int(expressionTruth(b));
    if ((a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QDateTime)
        && (b.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDateTime)) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(asText(a), asText(b));
}
}

// Null is false, a bool is itself, a number is true when not zero, a string when not empty (so the
// string '0' is true), and any other value, such as a date, is true.
bool expressionTruth(const QVariant &value)
{
    if (isNull(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumber(value))
        return value.toDouble() != 0;
    if (value.typeId() == QMetaType::QString)
        return !value.toString().isEmpty();
    return true;
}

class ExpressionParser {
public:
    ExpressionParser(const QString &text, Expression *out) : m_text(text), m_out(out) {}

    // advance() loads the first token before parsing. Text left after a whole expression is an
    // error: "1 2" fails with texto inesperado "2" at position 3. Any recorded error gives nullptr
    // even if a node came back.
    std::unique_ptr<Node> parseAll()
    {
        advance();
        auto node = parseOr();
        if (node && m_token.kind != Token::Kind::End)
            fail(QStringLiteral("texto inesperado \"%1\"").arg(m_token.text));
        return m_error.isEmpty() ? std::move(node) : nullptr;
    }
    QString error() const { return m_error; }

private:
    // The text as an error quotes it: a long one is cut, so a damaged
    // template does not fill the log and the message box.
    QString quotedText() const
    {
        constexpr int shown = 80;
        return m_text.size() <= shown ? m_text : m_text.left(shown) + QStringLiteral("…");
    }

    // Only the first message is kept, because the failures that follow come from the recursion
    // unwinding; the position is that of the current token. It returns nullptr so that callers can
    // write return fail(...).
    std::nullptr_t fail(const QString &what)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 na posição %2 de \"%3\"").arg(what).arg(m_token.position + 1).arg(quotedText());
        return nullptr;
    }

    // Counts one level of nesting while a rule that can recurse is active.
    class Nesting {
    public:
        explicit Nesting(int &depth) : m_depth(++depth) {}
        ~Nesting() { --m_depth; }
        Nesting(const Nesting &) = delete;
        Nesting &operator=(const Nesting &) = delete;
    private:
        int &m_depth;
    };
    bool tooDeep()
    {
        // Checked after the increment, so maxNesting levels pass and the next one fails.
        if (m_depth <= Expression::maxNesting)
            return false;
        fail(QStringLiteral("expressão aninhada demais (mais de %1 níveis)").arg(Expression::maxNesting));
        return true;
    }

    // Every node is made here, so their number stays within the limit.
    std::unique_ptr<Node> makeNode(Op op)
    {
        if (++m_nodes > Expression::maxNodes) {
            fail(QStringLiteral("expressão longa demais (mais de %1 termos e operadores)").arg(Expression::maxNodes));
            return nullptr;
        }
        auto node = std::make_unique<Node>();
        node->op = op;
        return node;
    }

    // Skips spaces, then reads one token and moves m_pos past it; at the end of the text the token
    // stays End.
    void advance()
    {
        const QString &s = m_text;
        int i = m_pos;
        while (i < s.size() && s.at(i).isSpace())
            ++i;
        m_token = Token();
        m_token.position = i;
        if (i >= s.size()) {
            m_pos = i;
            return;
        }
        const QChar c = s.at(i);
        auto isNameChar = [](QChar ch) { return ch.isLetterOrNumber() || ch == QLatin1Char('_'); };
        // Digits and dots form one token, so "3.50" is one number and "1.2.3" is one token that
        // parsePrimary rejects. A digit is tested first, so "2abc" reads as the number 2 followed
        // by the name abc, and ".5" starts with the symbol ".".
        if (c.isDigit()) {
            int j = i;
            while (j < s.size() && (s.at(j).isDigit() || s.at(j) == QLatin1Char('.')))
                ++j;
            m_token.kind = Token::Kind::Number;
            m_token.text = s.mid(i, j - i);
            m_pos = j;
        } else if (c == QLatin1Char('\'')) {
            QString text;
            int j = i + 1;
            // A doubled quote inside a string stands for one quote: 'it''s' gives it's.
            for (;; ++j) {
                if (j >= s.size()) {
                    m_pos = j;
                    // m_pos is left at the end so later tokens are End; the recorded error makes
                    // parseAll return nullptr.
                    fail(QStringLiteral("texto sem aspas de fechamento"));
                    m_token.kind = Token::Kind::End;
                    return;
                }
                if (s.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < s.size() && s.at(j + 1) == QLatin1Char('\'')) {
                        text += QLatin1Char('\'');
                        ++j;
                        continue;
                    }
                    break;
                }
                text += s.at(j);
            }
            m_token.kind = Token::Kind::String;
            m_token.text = text;
            m_pos = j + 1;
        } else if (c == QLatin1Char('@') || isNameChar(c)) {
            // "@" alone gives a Parameter with empty text, which parsePrimary refuses.
            int j = c == QLatin1Char('@') ? i + 1 : i;
            while (j < s.size() && isNameChar(s.at(j)))
                ++j;
            m_token.kind = c == QLatin1Char('@') ? Token::Kind::Parameter : Token::Kind::Name;
            m_token.text = s.mid(c == QLatin1Char('@') ? i + 1 : i, j - (c == QLatin1Char('@') ? i + 1 : i));
            m_pos = j;
        } else {
            // The two-character operators are tried first so "<=" is not read as "<" then "="; any
            // other character, such as "#", becomes a one-character symbol that parsePrimary
            // reports as unexpected.
            static const QStringList twoChar{QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
            const QString two = s.mid(i, 2);
            m_token.kind = Token::Kind::Symbol;
            m_token.text = twoChar.contains(two) ? two : QString(c);
            m_pos = i + int(m_token.text.size());
        }
    }

    bool isSymbol(const char *symbol) const
    {
        return m_token.kind == Token::Kind::Symbol && m_token.text == QLatin1String(symbol);
    }
    bool isKeyword(const char *word) const
    {
        return m_token.kind == Token::Kind::Name && m_token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    // When the node limit is reached, a and b are destroyed and nullptr returned, the error
    // already recorded.
    std::unique_ptr<Node> binary(Op op, std::unique_ptr<Node> a, std::unique_ptr<Node> b)
    {
        auto node = makeNode(op);
        if (!node)
            return nullptr;
        node->args.push_back(std::move(a));
        node->args.push_back(std::move(b));
        return node;
    }

    // Lowest precedence, left to right: "a or b or c" is Or(Or(a, b), c).
    std::unique_ptr<Node> parseOr()
    {
        const Nesting nesting(m_depth);
        if (tooDeep())
            return nullptr;
        auto left = parseAnd();
        while (left && isKeyword("or")) {
            advance();
            auto right = parseAnd();
            if (!right)
                return nullptr;
            left = binary(Op::Or, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> parseAnd()
    {
        auto left = parseNot();
        while (left && isKeyword("and")) {
            advance();
            auto right = parseNot();
            if (!right)
                return nullptr;
            left = binary(Op::And, std::move(left), std::move(right));
        }
        return left;
    }

    // Not binds looser than comparison, so "not a = b" is Not(Equal(a, b)); "not not x" recurses,
    // each not counting a level.
    std::unique_ptr<Node> parseNot()
    {
        if (isKeyword("not")) {
            const Nesting nesting(m_depth);
            if (tooDeep())
                return nullptr;
            advance();
            auto operand = parseNot();
            if (!operand)
                return nullptr;
            auto node = makeNode(Op::Not);
            if (!node)
                return nullptr;
            node->args.push_back(std::move(operand));
            return node;
        }
        return parseComparison();
    }

    // At most one comparison, with no loop, so in "1 < 2 < 3" the second "<" is left over and
    // parseAll fails with texto inesperado "<".
    std::unique_ptr<Node> parseComparison()
    {
        auto left = parseAdditive();
        if (!left)
            return nullptr;
        static const std::pair<const char *, Op> ops[] = {{"=", Op::Equal}, {"<>", Op::NotEqual}, {"<", Op::Less},
                                                          {"<=", Op::LessEqual}, {">", Op::Greater}, {">=", Op::GreaterEqual}};
        for (const auto &[symbol, op] : ops)
            if (isSymbol(symbol)) {
                advance();
                auto right = parseAdditive();
                return right ? binary(op, std::move(left), std::move(right)) : nullptr;
            }
        return left;
    }

    // +, - and & share one level, left to right: "1 + 2 & 'x'" is Concat(Plus(1, 2), 'x').
    std::unique_ptr<Node> parseAdditive()
    {
        auto left = parseMultiplicative();
        while (left && (isSymbol("+") || isSymbol("-") || isSymbol("&"))) {
            const Op op = isSymbol("+") ? Op::Plus : (isSymbol("-") ? Op::Minus : Op::Concat);
            advance();
            auto right = parseMultiplicative();
            if (!right)
                return nullptr;
            left = binary(op, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Node> parseMultiplicative()
    {
        auto left = parseUnary();
        while (left && (isSymbol("*") || isSymbol("/"))) {
            const Op op = isSymbol("*") ? Op::Times : Op::Divide;
            advance();
            auto right = parseUnary();
            if (!right)
                return nullptr;
            left = binary(op, std::move(left), std::move(right));
        }
        return left;
    }

    // Number tokens never carry a sign, so -5 is Negate(5); minus binds tighter than * and /, so
    // "-2 * 3" is Times(Negate(2), 3).
    std::unique_ptr<Node> parseUnary()
    {
        if (isSymbol("-")) {
            const Nesting nesting(m_depth);
            if (tooDeep())
                return nullptr;
            advance();
            auto operand = parseUnary();
            if (!operand)
                return nullptr;
            auto node = makeNode(Op::Negate);
            if (!node)
                return nullptr;
            node->args.push_back(std::move(operand));
            return node;
        }
        return parsePrimary();
    }

    std::unique_ptr<Node> parsePrimary()
    {
        auto node = makeNode(Op::Literal);
        if (!node)
            return nullptr;
        switch (m_token.kind) {
        case Token::Kind::End:
            return fail(QStringLiteral("expressão incompleta"));
        case Token::Kind::Number: {
            bool ok = false;
            // "3.0" becomes a double and "3" a qlonglong; an integer too wide for 64 bits fails
            // toLongLong and is reported as an invalid number.
            if (m_token.text.contains(QLatin1Char('.')))
                node->value = m_token.text.toDouble(&ok);
            else
                node->value = m_token.text.toLongLong(&ok);
            if (!ok)
                return fail(QStringLiteral("número inválido \"%1\"").arg(m_token.text));
            advance();
            return node;
        }
        case Token::Kind::String:
            node->value = m_token.text;
            advance();
            return node;
        case Token::Kind::Parameter:
            if (m_token.text.isEmpty())
                return fail(QStringLiteral("falta o nome do parâmetro após \"@\""));
            node->op = Op::Parameter;
            node->name = m_token.text;
            // Each name is listed once, compared without regard to case, keeping the first
            // spelling seen.
            if (!m_out->m_parameters.contains(node->name, Qt::CaseInsensitive))
                m_out->m_parameters << node->name;
            advance();
            return node;
        case Token::Kind::Symbol:
            if (isSymbol("(")) {
                advance();
                auto inner = parseOr();
                if (!inner)
                    return nullptr;
                if (!isSymbol(")"))
                    return fail(QStringLiteral("falta \")\""));
                advance();
                return inner;
            }
            return fail(QStringLiteral("símbolo inesperado \"%1\"").arg(m_token.text));
        case Token::Kind::Name:
            break;
        }
        // The name is consumed before deciding what it is: true or false, null, View.Column, or a
        // function call, in that order.
        const QString name = m_token.text;
        advance();
        if (name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            node->value = name.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            return node;
        }
        // null keeps the Literal node with an invalid value.
        if (name.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0)
            return node;
        if (isSymbol(".")) {
            advance();
            if (m_token.kind != Token::Kind::Name)
                return fail(QStringLiteral("falta o nome da coluna após \"%1.\"").arg(name));
            node->op = Op::Field;
            node->name = name;
            node->column = m_token.text;
            if (!m_out->m_views.contains(name, Qt::CaseInsensitive))
                m_out->m_views << name;
            // Views and "View.Column" pairs are listed once each, without regard to case.
            if (!m_out->m_fields.contains(name + u'.' + node->column, Qt::CaseInsensitive))
                m_out->m_fields << name + u'.' + node->column;
            advance();
            return node;
        }
        // A bare name followed by neither "." nor "(" is an error.
        if (!isSymbol("("))
            return fail(QStringLiteral("nome \"%1\" desconhecido (um campo se escreve Consulta.Coluna)").arg(name));
        const FunctionInfo *function = nullptr;
        for (const FunctionInfo &f : functions)
            if (name.compare(QLatin1String(f.name), Qt::CaseInsensitive) == 0)
                function = &f;
        if (!function)
            return fail(QStringLiteral("função desconhecida \"%1\"").arg(name));
        node->op = function->op;
        if (node->op == Op::PageCount)
            m_out->m_usesPageCount = true;
        advance();
        // "Today()" gives no arguments; each argument is a whole expression parsed by parseOr.
        if (!isSymbol(")")) {
            for (;;) {
                auto arg = parseOr();
                if (!arg)
                    return nullptr;
                node->args.push_back(std::move(arg));
                if (!isSymbol(","))
                    break;
                advance();
            }
        }
        if (!isSymbol(")"))
            return fail(QStringLiteral("falta \")\""));
        const int count = int(node->args.size());
        if (count < function->minArgs || count > function->maxArgs)
            return fail(QStringLiteral("número errado de argumentos para %1()").arg(name));
        // Format's second argument must be a text literal naming a known format, so evaluation can
        // read args[1]->value without evaluating it: Format(x, 'money') passes, Format(x, @fmt)
        // fails.
        if (node->op == Op::Format) {
            const Node &formatArg = *node->args[1];
            if (formatArg.op != Op::Literal || !ValueFormat::isKnown(formatArg.value.toString()))
                return fail(QStringLiteral("Format() pede um formato conhecido como texto fixo"));
        }
        // ")" is consumed only after the checks, so their errors point at it.
        advance();
        return node;
    }

    // Held by reference, so the text must outlive the parser; m_out receives the parameters, views
    // and fields found.
    const QString &m_text;
    Expression *m_out;
    int m_pos = 0;
    int m_depth = 0;
    int m_nodes = 0;
    Token m_token;
    QString m_error;
};

namespace {
[[noreturn]] void overflow()
{
    throw ReportError(QStringLiteral("conta com resultado fora do limite dos números inteiros"));
}

// A whole number as a 64-bit integer; none for an unsigned value above its
// range, which is then counted as a double.
std::optional<qint64> asInt64(const QVariant &v)
{
    if (v.typeId() == QMetaType::ULongLong) {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    // Every other integral type, UInt included, fits in qint64.
    return v.toLongLong();
}

// Callers pass only Plus, Minus or Times; any op but Plus and Minus takes the multiply branch. For
// example, 2 * 3 gives the qint64 6.
QVariant integerArithmetic(Op op, qint64 x, qint64 y)
{
    qint64 result = 0;
    const bool overflowed = op == Op::Plus ? qAddOverflow(x, y, &result)
        : op == Op::Minus                  ? qSubOverflow(x, y, &result)
                                           : qMulOverflow(x, y, &result);
    if (overflowed)
        overflow();
    return result;
}

// arg() evaluates a child only when called, so If evaluates only the branch chosen, Coalesce stops
// at the first value that is not null, and And and Or short-circuit through || and &&. Recursion
// depth stays within the parser's nesting limit.
QVariant evaluateNode(const Node &n, const ExpressionScope &scope)
{
    auto arg = [&](int i) { return evaluateNode(*n.args[size_t(i)], scope); };
    switch (n.op) {
    case Op::Literal: return n.value;
    case Op::Parameter: return scope.parameter(n.name);
    case Op::Field: return scope.field(n.name, n.column);
    case Op::Not: return !expressionTruth(arg(0));
    case Op::Negate: {
        const QVariant v = arg(0);
        if (isNull(v))
            return {};
        if (isIntegral(v)) {
            if (const std::optional<qint64> x = asInt64(v)) {
                if (*x == std::numeric_limits<qint64>::min())
                    overflow();
                return -*x;
            }
        }
        return -v.toDouble();
    }
    case Op::Or: return expressionTruth(arg(0)) || expressionTruth(arg(1));
    case Op::And: return expressionTruth(arg(0)) && expressionTruth(arg(1));
    case Op::Equal: return compare(arg(0), arg(1)) == 0;
    case Op::NotEqual: return compare(arg(0), arg(1)) != 0;
    case Op::Less: return compare(arg(0), arg(1)) < 0;
    case Op::LessEqual: return compare(arg(0), arg(1)) <= 0;
    case Op::Greater: return compare(arg(0), arg(1)) > 0;
    case Op::GreaterEqual: return compare(arg(0), arg(1)) >= 0;
    // The order matters. Plus with a value that is not a number on either side joins the two as
    // text, so 'Total: ' + 5 is text and so is null + 1; only then does a null give null for the
    // other operators, and a remaining non-number raises ReportError.
    case Op::Plus: case Op::Minus: case Op::Times: case Op::Divide: {
        const QVariant a = arg(0), b = arg(1);
        if (n.op == Op::Plus && !(isNumber(a) && isNumber(b)))
            return asText(a) + asText(b);
        if (isNull(a) || isNull(b))
            return {};
        if (!isNumber(a) || !isNumber(b))
            throw ReportError(QStringLiteral("conta com valor que não é número"));
        // Integers stay integral with an overflow check, but Divide always uses doubles: 7 / 2
        // gives 3.5.
        if (n.op != Op::Divide && isIntegral(a) && isIntegral(b)) {
            const std::optional<qint64> x = asInt64(a), y = asInt64(b);
            if (x && y)
                return integerArithmetic(n.op, *x, *y);
        }
        const double x = a.toDouble(), y = b.toDouble();
        if (n.op == Op::Divide)
            return y == 0 ? QVariant() : QVariant(x / y);
        return n.op == Op::Plus ? x + y : (n.op == Op::Minus ? x - y : x * y);
    }
    case Op::Concat: return asText(arg(0)) + asText(arg(1));
    // Returned as qlonglong so page numbers count as integers in arithmetic.
    case Op::PageNo: return qlonglong(scope.pageNumber());
    case Op::PageCount: return qlonglong(scope.pageCount());
    case Op::Today: return scope.now().date();
    case Op::Now: return scope.now();
    case Op::If: return expressionTruth(arg(0)) ? arg(1) : arg(2);
    // The format text is the literal the parser checked.
    case Op::Format: return ValueFormat::apply(arg(0), n.args[1]->value.toString());
    case Op::Upper: return asText(arg(0)).toUpper();
    case Op::Trim: return asText(arg(0)).trimmed();
    case Op::Coalesce:
        for (int i = 0; i < int(n.args.size()); ++i) {
            QVariant v = arg(i);
            if (!isNull(v))
                return v;
        }
        return {};
    }
    // Every Op returns inside the switch.
    return {};
}
}

Expression::Expression() = default;
Expression::~Expression() = default;
Expression::Expression(Expression &&) noexcept = default;
Expression &Expression::operator=(Expression &&) noexcept = default;

// Text that is empty or only spaces is accepted as an expression with no root. *out is replaced
// only on success, so a failed parse leaves it as it was; error may be null.
bool Expression::parse(const QString &text, Expression *out, QString *error)
{
    Expression e;
    if (!text.trimmed().isEmpty()) {
        ExpressionParser parser(text, &e);
        e.m_root = parser.parseAll();
        if (!e.m_root) {
            if (error)
                *error = parser.error();
            return false;
        }
    }
    *out = std::move(e);
    return true;
}

QVariant Expression::evaluate(const ExpressionScope &scope) const
{
    // An expression with no root evaluates to null, so evaluateBool gives false for it.
    return m_root ? evaluateNode(*m_root, scope) : QVariant();
}

bool Expression::evaluateBool(const ExpressionScope &scope) const { return expressionTruth(evaluate(scope)); }

// The call and help texts of each function, in the order of the table.
QList<Expression::Function> Expression::functions()
{
    QList<Function> list;
    for (const FunctionInfo &f : ::functions)
        list.append({QString::fromUtf8(f.call), QString::fromUtf8(f.help)});
    return list;
}
