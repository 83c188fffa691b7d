#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// What an expression can see while it is evaluated.
class ExpressionScope {
public:
    virtual ~ExpressionScope() = default;
    virtual QVariant parameter(const QString &name) const = 0;
    // A column of a view's current row; throws ReportError when absent.
    virtual QVariant field(const QString &view, const QString &column) const = 0;
    virtual int pageNumber() const = 0;
    virtual int pageCount() const = 0;
    virtual QDateTime now() const = 0;
};

// A small expression language for report elements, parsed once when a
// template is prepared and evaluated for every row and page.
//
//   literals     'text' (quote doubled inside), 12, 1.5, true, false, null
//   parameters   @Name
//   fields       View.Column
//   operators    or and not  = <> < <= > >=  + - * /  & (joins texts)
//                "+" adds numbers and joins anything else
//   functions    PageNo() PageCount() Today() Now() If(c, a, b)
//                Format(value, 'money') Upper(t) Trim(t) Coalesce(a, b, ...)
//
// Names of functions and keywords ignore case.
//
// Parsing, evaluating and freeing an expression recurse over its tree, so a
// stored template must not be able to make that tree deeper than the stack
// allows: an expression nested deeper than maxNesting or made of more than
// maxNodes operands and operators does not parse. Whole-number arithmetic
// that would leave the 64-bit range is an evaluation error, not a wrapped
// or undefined result.
class Expression {
public:
    struct Node;

    // Parentheses, "not", "-" and function calls inside one another.
    static constexpr int maxNesting = 64;
    // Operands, operators and calls in one expression.
    static constexpr int maxNodes = 1000;

    Expression();
    ~Expression();
    Expression(Expression &&) noexcept;
    Expression &operator=(Expression &&) noexcept;

    // A function the language knows: how a call is written (arguments
    // named) and what it gives, in words for the designer's pickers.
    struct Function {
        QString call;
        QString description;
    };
    static QList<Function> functions();

    // False with *error set (naming the position) when the text does not parse.
    static bool parse(const QString &text, Expression *out, QString *error);

    bool isEmpty() const { return !m_root; }
    QVariant evaluate(const ExpressionScope &scope) const; // throws ReportError
    bool evaluateBool(const ExpressionScope &scope) const;

    // What the expression refers to, for checks when a template is prepared.
    const QStringList &parameters() const { return m_parameters; }
    const QStringList &views() const { return m_views; }
    // "View.Column" of every field, each once, in the order written.
    const QStringList &fields() const { return m_fields; }
    bool usesPageCount() const { return m_usesPageCount; }

private:
    std::unique_ptr<Node> m_root;
    QStringList m_parameters;
    QStringList m_views;
    QStringList m_fields;
    bool m_usesPageCount = false;
    friend class ExpressionParser;
};

// Truth of a value as expressions read it: null, false, 0 and "" are false.
bool expressionTruth(const QVariant &value);
