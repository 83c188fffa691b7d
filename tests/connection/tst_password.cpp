/*
 * Tests TSecuritySenhaMerkan's password coding: HTMLDecode of named and numeric references, the
 * numbers it refuses with an AppError, Decriptar's removal of the Marker and its shift back by
 * CipherOffset, and the round trips through Encriptar and through HTMLEncode. Besides fixed cases,
 * HTMLDecode is checked against quadraticDecode from ReferenceDecoder.h on 400 seeded random
 * texts, comparing both the result and the error.
 */
#include "connection/TSecuritySenhaMerkan.h"
#include "tests/connection/ReferenceDecoder.h"
#include "util/AppError.h"

#include <QtTest>

class TestPassword : public QObject {
    Q_OBJECT

    static QString shifted(const QString &plain)
    {
        QString s = plain;
        for (QChar &c : s)
            c = QChar(char16_t((c.unicode() + TSecuritySenhaMerkan::CipherOffset) & 0xFFFF));
        return s;
    }

private slots:
    void htmlDecode_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("decimal and hex reference") << "&#65;&#x41;" << "AA";
        // 0x1F600 keeps its low 16 bits, 0xF600.
        QTest::newRow("above 16 bits keeps the lowest 16") << "&#x1F600;" << QString(QChar(0xF600));
        QTest::newRow("nbsp is an ordinary space") << "a&nbsp;b" << "a b";
        // Named references are replaced in a fixed order, amp before lt, so the "&lt;" made from
        // "&amp;" is then decoded to "<", while quot comes before amp and "&quot;" survives.
        QTest::newRow("amp then lt, in table order") << "&amp;lt;" << "<";
        QTest::newRow("amp then quot stays quot") << "&amp;quot;" << "&quot;";
        QTest::newRow("upper-case names untouched") << "&AMP;" << "&AMP;";
        QTest::newRow("reference without digits untouched") << "&#;" << "&#;";
        QTest::newRow("upper-case X untouched") << "&#X41;" << "&#X41;";
        QTest::newRow("same reference twice") << "&#66;x&#66;" << "BxB";
        QTest::newRow("every named reference")
            << "&quot;&apos;&lt;&gt;&cent;&pound;&yen;&euro;&copy;&reg;&deg;&plusmn;&sect;&para;&times;&divide;"
            << QString::fromUtf8("\"'<>¢£¥€©®°±§¶×÷");
        // The "&#65;" produced from "&#38;" is not decoded again in the same pass.
        QTest::newRow("reference produced by this pass is not matched again") << "&#38;#65;" << "&#65;";
        // The second match's text first occurs where the first replacement
        // produced it, so that occurrence is the one replaced.
        QTest::newRow("first occurrence in the text of the moment") << "&#38;#38;&#38;" << "&&#38;";
        // Leading zeros do not count toward the limit on hex digits.
        QTest::newRow("hex with leading zeros beyond eight digits") << "&#x0000000041;" << "A";
        // 0xFFFF0041 keeps its low 16 bits, 0x0041, which is "A".
        QTest::newRow("hex wrapping to negative keeps low bits") << "&#xFFFF0041;" << "A";
        // 2147483647 is 0x7FFFFFFF, whose low 16 bits are 0xFFFF.
        QTest::newRow("largest decimal") << "&#2147483647;" << QString(QChar(0xFFFF));
        QTest::newRow("plain text") << "senha" << "senha";
    }
    void htmlDecode()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TSecuritySenhaMerkan::HTMLDecode(input), expected);
    }

    void htmlDecodeRejectsBadNumbers_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("named");
        QTest::newRow("hex letters in a decimal") << "&#1F;" << "1F";
        // 2147483648 is one past the largest int, and 0x100000000 has nine significant hex digits;
        // both are refused instead of wrapped.
        QTest::newRow("decimal above 32 bits") << "&#2147483648;" << "2147483648";
        QTest::newRow("hex of nine significant digits") << "&#x100000000;" << "100000000";
    }
    void htmlDecodeRejectsBadNumbers()
    {
        QFETCH(QString, input);
        QFETCH(QString, named);
        try {
            TSecuritySenhaMerkan::HTMLDecode(input);
            QFAIL("no error");
        } catch (const AppError &error) {
            QVERIFY2(error.message().contains(named), qPrintable(error.message()));
            // The message names the bad digits and states that they are not a valid whole number.
            QVERIFY(error.message().contains(QStringLiteral("não é um número inteiro válido")));
        }
    }

    void numericReferencesAsTheErpReplacesThem_data()
    {
        QTest::addColumn<QString>("input");
        // In these rows, decoding one reference produces characters that join neighbouring text
        // into a new reference.
        QTest::newRow("reference put together from a decoded ampersand") << "&#38;#65;&#65;";
        QTest::newRow("put together from a decoded semicolon") << "&#65&#59;&#65;";
        QTest::newRow("put together from a decoded digit") << "&#&#54;5;&#65;";
        QTest::newRow("put together from a decoded x") << "&#&#120;41;&#x41;";
        QTest::newRow("several produced pieces") << "&#38;&#35;&#54;&#53;&#59;&#65;&#65;";
        QTest::newRow("chain of ampersands") << "&#38;#38;#38;#65;&#38;&#38;&#65;";
        QTest::newRow("leading zeros") << "&#0038;#0065;&#0065;&#0038;";
        QTest::newRow("hex case") << "&#x4a;&#x4A;&#38;#x4a;";
        // Random texts over the characters references are made of.
        const QString alphabet = QStringLiteral("&&&##x;;;3856A0b");
        QRandomGenerator random(14);
        for (int n = 0; n < 400; ++n) {
            QString text;
            const int length = random.bounded(1, 40);
            for (int i = 0; i < length; ++i) {
                // About one position in four gets a whole numeric reference instead of a single
                // character.
                if (random.bounded(4) == 0)
                    text += QStringLiteral("&#%1;").arg(QStringList{"38", "35", "59", "54", "53", "120", "65", "x26", "x3B"}
                                                            .at(random.bounded(9)));
                else
                    text += alphabet.at(random.bounded(alphabet.size()));
            }
            QTest::addRow("random %d", n) << text;
        }
    }
    void numericReferencesAsTheErpReplacesThem()
    {
        QFETCH(QString, input);
        // The text, or the error of the first reference that does not convert.
        auto outcome = [&input](QString (*decode)(const QString &)) {
            try {
                return decode(input);
            } catch (const AppError &error) {
                return QStringLiteral("erro: ") + error.message();
            }
        };
        QCOMPARE(outcome(&TSecuritySenhaMerkan::HTMLDecode), outcome(&quadraticDecode));
    }

    void decriptar_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("marker alone") << QString(TSecuritySenhaMerkan::Marker) << QString();
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("shift back") << QString(TSecuritySenhaMerkan::Marker) + shifted("abc123") << "abc123";
        // A reference stands for the enciphered character, not the plain one.
        QTest::newRow("reference decoded before the shift")
            << QString(TSecuritySenhaMerkan::Marker) + QStringLiteral("&#%1;").arg(int('a') + TSecuritySenhaMerkan::CipherOffset)
            << "a";
        // Code 1 minus CipherOffset wraps around to 0x10000 + 1 - CipherOffset.
        QTest::newRow("code below the offset wraps to the top")
            << QString(TSecuritySenhaMerkan::Marker) + QString(QChar(1))
            << QString(QChar(char16_t(0x10000 + 1 - TSecuritySenhaMerkan::CipherOffset)));
    }
    void decriptar()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(TSecuritySenhaMerkan::Decriptar(input), expected);
    }

    void encriptarIsTheInverse_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::newRow("simple") << "Loja@2024";
        QTest::newRow("references in the plain text") << "&#65;&amp;&lt;x&";
        // The first character shifts to '&', and the round trip must still give the plain text
        // back.
        QTest::newRow("shifted text forms an ampersand") << QString(QChar('&' - TSecuritySenhaMerkan::CipherOffset)) + "#38;";
        QTest::newRow("accents and symbols") << QString::fromUtf8("ção;{}'\"€");
        QTest::newRow("low code points") << QString(QChar(1)) + QChar(2);
        QTest::newRow("empty") << QString();
    }
    void encriptarIsTheInverse()
    {
        QFETCH(QString, plain);
        const QString enciphered = TSecuritySenhaMerkan::Encriptar(plain);
        // Encriptar's output always starts with the Marker that Decriptar looks for.
        QVERIFY(enciphered.startsWith(TSecuritySenhaMerkan::Marker));
        QCOMPARE(TSecuritySenhaMerkan::Decriptar(enciphered), plain);
        QCOMPARE(TSecuritySenhaMerkan::HTMLDecode(TSecuritySenhaMerkan::HTMLEncode(plain)), plain);
    }
};

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
