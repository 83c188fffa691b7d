/*
 * Tests NetworkList's reading of the connection list, plus the password decoding that reading
 * relies on, through data-driven QtTest slots where each _data slot's rows feed the slot of the
 * same name. NetworkList::parse takes the raw bytes, and readFile takes a path. Both return a
 * NetworkListResult holding the entries, an error text and a settingProblem flag. The rows pin
 * down how records end at </CONEXAO>, how element values carry from one record to the next, how a
 * bad encryption or branch setting or an oversized file refuses the whole list, and how a network
 * is found by description or number.
 */
#include "connection/NetworkList.h"
#include "connection/TSecuritySenhaMerkan.h"

#include <QTemporaryDir>
#include <QtTest>

// Entries flattened to one comparable line each: Tipo|Servidor|Usuario|Senha|Descricao.
static QStringList flatten(const QList<NetworkEntry> &entries)
{
    QStringList lines;
    for (const NetworkEntry &e : entries)
        lines << QStringList{e.Tipo, e.Servidor, e.Usuario, e.Senha, e.Descricao}.join(QLatin1Char('|'));
    return lines;
}

class TestNetworkList : public QObject {
    Q_OBJECT

private slots:
    void getValidTextFromTo_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "<Servidor>host,1433</Servidor>" << "host,1433";
        // Blanks and tabs at both ends go, and the next row shows a tab in the middle is removed
        // too.
        QTest::newRow("blanks and tab trimmed") << "<Servidor>  host,1433\t</Servidor>" << "host,1433";
        QTest::newRow("tab inside removed") << "<Servidor>ho\tst</Servidor>" << "host";
        // A missing tag, or a closing tag that stands before the opening one, gives an empty
        // string rather than partial text.
        QTest::newRow("closing tag only") << "x</Servidor>" << "";
        QTest::newRow("opening tag only") << "<Servidor>x" << "";
        QTest::newRow("closing before opening") << "</Servidor><Servidor>x" << "";
        QTest::newRow("first pair of the line") << "<Servidor>a</Servidor><Servidor>b</Servidor>" << "a";
        // Tags are matched as written, so a lower-case tag is simply not found.
        QTest::newRow("tags are case-sensitive") << "<servidor>a</servidor>" << "";
        QTest::newRow("indented") << "    <Servidor>a</Servidor>   " << "a";
    }
    void getValidTextFromTo()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        // The tags are passed whole, angle brackets included, so the function knows nothing of
        // element names.
        QCOMPARE(NetworkList::GetValidTextFromTo(line, QStringLiteral("<Servidor>"), QStringLiteral("</Servidor>")),
                 expected);
    }

    void parse_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("one record, one element per line")
            << QByteArray("<CONEXAO>\n<Tipo>T</Tipo>\n<Servidor>srv,1401</Servidor>\n<Usuario>sa</Usuario>\n"
                          "<Senha>pw</Senha>\n<Descricao>Loja</Descricao>\n</CONEXAO>\n")
            << QStringList{"T|srv,1401|sa|pw|Loja"};
        // A record ends at each </CONEXAO>; the opening <CONEXAO> is not needed, and CR LF line
        // ends read the same as LF.
        QTest::newRow("three records in file order, CR LF")
            << QByteArray("<Servidor>a</Servidor><Descricao>A</Descricao></CONEXAO>\r\n"
                          "<Servidor>b</Servidor><Descricao>B</Descricao></CONEXAO>\r\n"
                          "<Servidor>c</Servidor><Descricao>C</Descricao></CONEXAO>\r\n")
            << QStringList{"|a|||A", "|b|||B", "|c|||C"};
        // An element a record omits keeps the previous record's value: the second record has
        // server "a" from the first, and the third keeps user "u" while taking server "c".
        QTest::newRow("omitted user carries over; first record has none")
            << QByteArray("<Servidor>a</Servidor>\n</CONEXAO>\n<Usuario>u</Usuario>\n</CONEXAO>\n"
                          "<Servidor>c</Servidor>\n</CONEXAO>")
            << QStringList{"|a|||", "|a|u||", "|c|u||"};
        // Elements on the same line as </CONEXAO> are read before the record is closed.
        QTest::newRow("closing record tag on the element's line")
            << QByteArray("<Servidor>a</Servidor>\n<Descricao>D</Descricao></CONEXAO>")
            << QStringList{"|a|||D"};
        // A lone CR also ends a line, and blanks before </CONEXAO> do not hide it.
        QTest::newRow("indented closing line, CR only")
            << QByteArray("<Servidor>a</Servidor>\r   </CONEXAO>\r")
            << QStringList{"|a|||"};
        // The UTF-8 byte-order mark before the first tag is skipped.
        QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF<Servidor>a</Servidor></CONEXAO>")
                                         << QStringList{"|a|||"};
        // Text after the last </CONEXAO>, or with none at all, makes no entry and no error.
        QTest::newRow("no closing record tag") << QByteArray("<Servidor>a</Servidor>\n") << QStringList{};
        // The second line has no opening <Senha>, so its password stays the carried "pw" and both
        // entries come out equal.
        QTest::newRow("lone closing password tag")
            << QByteArray("<Senha>pw</Senha></CONEXAO>\nx</Senha></CONEXAO>") << QStringList{"|||pw|", "|||pw|"};
        // Parsing cuts no value; shortening to 30 characters is done only by displayDescription.
        QTest::newRow("values kept whole")
            << QByteArray("<Usuario>a-user-name-of-twenty</Usuario><Senha>a-password-longer-than-15</Senha>"
                          "<Descricao>0123456789012345678901234567890123456789</Descricao></CONEXAO>")
            << QStringList{"||a-user-name-of-twenty|a-password-longer-than-15|0123456789012345678901234567890123456789"};
        QTest::newRow("nested and out-of-order tags")
            << QByteArray("</Servidor>x<Servidor><Servidor>y</Servidor></CONEXAO><CONEXAO>")
            << QStringList{"||||"}; // the first closing tag stands before the opening one
        QTest::newRow("accented UTF-8 text") << QByteArray("<Descricao>Matriz São João</Descricao></CONEXAO>")
                                             << QStringList{QString::fromUtf8("||||Matriz São João")};
    }
    void parse()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        // parse works on bytes and decodes them as UTF-8, as the last row's accented text shows.
        const NetworkListResult result = NetworkList::parse(file);
        QCOMPARE(flatten(result.entries), expected);
        // No row here may set an error, so a wrong entry list cannot hide behind a refusal.
        QVERIFY(result.error.isEmpty());
    }

    void markedPasswordsAreDecoded()
    {
        // The enciphered password goes into the file as UTF-8 text; parse turns it back into the
        // plain one, and the second password, written plain, is kept as written.
        const QString enciphered = TSecuritySenhaMerkan::Encriptar(QStringLiteral("s3nh@&x"));
        const QByteArray file = "<Senha>" + enciphered.toUtf8() + "</Senha></CONEXAO>\n<Senha>plain</Senha></CONEXAO>";
        const NetworkListResult result = NetworkList::parse(file);
        QCOMPARE(flatten(result.entries), (QStringList{"|||s3nh@&x|", "|||plain|"}));
    }

    void undecodablePasswordStopsAndKeepsEarlierEntries()
    {
        // The middle record's password holds "&#1F;", a decimal reference with hex letters, which
        // TSecuritySenhaMerkan refuses.
        const QByteArray file = QString::fromUtf8("<Servidor>a</Servidor></CONEXAO>\n"
                                                  "<Servidor>b</Servidor><Senha>ç&#1F;</Senha></CONEXAO>\n"
                                                  "<Servidor>c</Servidor></CONEXAO>\n")
                                    .toUtf8();
        const NetworkListResult result = NetworkList::parse(file);
        // Parsing stops at that record: the first entry survives, and the third record, though
        // well formed, is dropped.
        QCOMPARE(flatten(result.entries), QStringList{"|a|||"});
        // The error names the digits of the reference that failed.
        QVERIFY2(result.error.contains(QStringLiteral("1F")), qPrintable(result.error));
    }

    // Each record's encryption, by server: absent means optional, a value
    // carries over to the records after it like every other element.
    void encryptionSetting_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected"); // server=value per entry

        // encryptionText turns the parsed setting back into its lower-case word, so each row reads
        // as "server=word".
        QTest::newRow("absent: optional") << QByteArray("<Servidor>a</Servidor></CONEXAO>") << QStringList{"a=opcional"};
        QTest::newRow("exigir")
            << QByteArray("<Servidor>a</Servidor>\n<Criptografia>exigir</Criptografia>\n</CONEXAO>")
            << QStringList{"a=exigir"};
        // The value is trimmed and matched without regard to letter case before it is stored.
        QTest::newRow("letter case and blanks of the value")
            << QByteArray("<Servidor>a</Servidor><Criptografia>  Exigir-Sem-Validar </Criptografia></CONEXAO>")
            << QStringList{"a=exigir-sem-validar"};
        QTest::newRow("carries over; opcional relaxes it again")
            << QByteArray("<Servidor>a</Servidor><Criptografia>exigir</Criptografia></CONEXAO>\n"
                          "<Servidor>b</Servidor></CONEXAO>\n"
                          "<Servidor>c</Servidor><Criptografia>opcional</Criptografia></CONEXAO>\n")
            << QStringList{"a=exigir", "b=exigir", "c=opcional"};
        // An empty element changes nothing, and the setting may come before <Servidor> within a
        // record.
        QTest::newRow("empty value leaves it")
            << QByteArray("<Criptografia>exigir</Criptografia><Servidor>a</Servidor></CONEXAO>\n"
                          "<Criptografia></Criptografia><Servidor>b</Servidor></CONEXAO>\n")
            << QStringList{"a=exigir", "b=exigir"};
        // A password may hold anything; only tags are looked at.
        QTest::newRow("a password that looks like a tag")
            << QByteArray("<Servidor>a</Servidor><Senha><Cripto>x</Senha></CONEXAO>") << QStringList{"a=opcional"};
        // <Porta> passes without error, while the misspelt tags in
        // unreadableEncryptionRefusesTheList are refused, so not every unknown tag is an error.
        QTest::newRow("other unknown tags are still ignored")
            << QByteArray("<CONEXAO><Porta>1433</Porta><Servidor>a</Servidor></CONEXAO>") << QStringList{"a=opcional"};
    }
    void encryptionSetting()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        const NetworkListResult result = NetworkList::parse(file);
        // The error text is printed if the check fails, to show which line parse rejected.
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QStringList got;
        for (const NetworkEntry &e : result.entries)
            got << e.Servidor + u'=' + NetworkList::encryptionText(e.Criptografia);
        QCOMPARE(got, expected);
    }

    // Whatever keeps the setting from being read as written refuses the
    // whole list, so no network connects without the encryption meant.
    void unreadableEncryptionRefusesTheList_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("said"); // part of the error

        const QByteArray before = "<Servidor>a</Servidor></CONEXAO>\n<Servidor>b</Servidor>\n";
        // This row checks the whole message; the other rows check only the fragment that names the
        // fault.
        QTest::newRow("unknown value") << before + "<Criptografia>exijir</Criptografia>\n</CONEXAO>"
                                       << QStringLiteral("Linha 3: o valor \"exijir\" de <Criptografia> não é um dos "
                                                         "aceitos: opcional, exigir ou exigir-sem-validar.");
        QTest::newRow("English value") << before + "<Criptografia>require</Criptografia></CONEXAO>"
                                       << QStringLiteral("\"require\"");
        QTest::newRow("tag misspelt") << before + "<Criptografa>exigir</Criptografa>\n</CONEXAO>"
                                      << QStringLiteral("Linha 3: a marca <Criptografa> não é conhecida");
        QTest::newRow("tag in lower case") << before + "<criptografia>exigir</criptografia></CONEXAO>"
                                           << QStringLiteral("<criptografia>");
        QTest::newRow("tag with an accent") << QString::fromUtf8("<Criptografía>exigir</Criptografía></CONEXAO>").toUtf8()
                                            << QStringLiteral("Linha 1");
        QTest::newRow("tag in English") << before + "<Encryption>require</Encryption></CONEXAO>"
                                        << QStringLiteral("<Encryption>");
        // A correct opening tag does not save the element when only its closing tag is wrong.
        QTest::newRow("only the closing tag misspelt") << before + "<Criptografia>exigir</Criptografai></CONEXAO>"
                                                       << QStringLiteral("</Criptografai>");
        // The setting must open and close on one line; a value split across lines is refused
        // instead of being read as "exigir".
        QTest::newRow("closed on the next line") << before + "<Criptografia>exigir\n</Criptografia></CONEXAO>"
                                                 << QStringLiteral("Linha 3: <Criptografia> não se fecha");
        QTest::newRow("after the last record")
            << before + "</CONEXAO>\n<Criptografia>exigir</Criptografia>\n"
            << QStringLiteral("Linha 4: <Criptografia> vem depois do último </CONEXAO>");
    }
    void unreadableEncryptionRefusesTheList()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, said);
        const NetworkListResult result = NetworkList::parse(file);
        // A refused list gives no entries at all, and settingProblem marks that the refusal came
        // from a setting.
        QVERIFY(result.entries.isEmpty());
        QVERIFY(result.settingProblem);
        QVERIFY2(result.error.contains(said), qPrintable(result.error));
        // Every refusal ends with the same closing sentence, whatever fault came before it.
        QVERIFY2(result.error.endsWith(QStringLiteral("a lista de redes não foi usada.")), qPrintable(result.error));
    }

    // Each record's branch, by server: absent means 1, a value carries
    // over like every other element.
    void branchSetting_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected"); // server=branch per entry

        // Filial is stored as a number, and 1 is used when the element is absent.
        QTest::newRow("absent: branch 1") << QByteArray("<Servidor>a</Servidor></CONEXAO>") << QStringList{"a=1"};
        // The blanks around " 12 " are trimmed, and one server listed twice with different
        // branches gives two separate entries.
        QTest::newRow("two branches on one server, blanks around the number")
            << QByteArray("<Servidor>s</Servidor><Filial>1</Filial></CONEXAO>\n"
                          "<Servidor>s</Servidor><Filial> 12 </Filial></CONEXAO>\n")
            << QStringList{"s=1", "s=12"};
        // The empty <Filial> of the third record keeps the carried 3.
        QTest::newRow("carries over, an empty value leaves it")
            << QByteArray("<Servidor>a</Servidor><Filial>3</Filial></CONEXAO>\n"
                          "<Servidor>b</Servidor></CONEXAO>\n"
                          "<Servidor>c</Servidor><Filial></Filial></CONEXAO>\n")
            << QStringList{"a=3", "b=3", "c=3"};
    }
    void branchSetting()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        const NetworkListResult result = NetworkList::parse(file);
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        QStringList got;
        for (const NetworkEntry &e : result.entries)
            got << e.Servidor + u'=' + QString::number(e.Filial);
        QCOMPARE(got, expected);
    }

    // A branch that is not a whole number above zero would print another
    // branch's documents: the list is refused as a bad encryption is.
    void badBranchRefusesTheList_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("said");

        const QByteArray before = "<Servidor>a</Servidor></CONEXAO>\n<Servidor>b</Servidor>\n";
        // Only whole numbers above zero pass; zero is named in the message like any other bad
        // value.
        QTest::newRow("zero") << before + "<Filial>0</Filial></CONEXAO>"
                              << QStringLiteral("Linha 3: o valor \"0\" de <Filial> não é o número de uma filial");
        QTest::newRow("negative") << before + "<Filial>-2</Filial></CONEXAO>" << QStringLiteral("\"-2\"");
        QTest::newRow("decimal") << before + "<Filial>1.5</Filial></CONEXAO>" << QStringLiteral("\"1.5\"");
        QTest::newRow("a name") << before + "<Filial>Centro</Filial></CONEXAO>" << QStringLiteral("\"Centro\"");
        // 99999999999 is past the largest int, 2147483647, so it is refused rather than wrapped.
        QTest::newRow("past an int") << before + "<Filial>99999999999</Filial></CONEXAO>"
                                     << QStringLiteral("\"99999999999\"");
        // Like <Criptografia>, <Filial> must close on its own line.
        QTest::newRow("not closed on its line") << before + "<Filial>2\n</Filial></CONEXAO>"
                                                << QStringLiteral("Linha 3: <Filial> precisa ser fechada");
    }
    void badBranchRefusesTheList()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, said);
        const NetworkListResult result = NetworkList::parse(file);
        QVERIFY(result.entries.isEmpty());
        QVERIFY(result.settingProblem);
        QVERIFY2(result.error.contains(said), qPrintable(result.error));
        QVERIFY2(result.error.endsWith(QStringLiteral("a lista de redes não foi usada.")), qPrintable(result.error));
    }

    void networkNamedByDescriptionOrNumber_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("expected");
        // The name is trimmed and compared without letter case against the whole description, so
        // it matches the second entry and not the first.
        QTest::newRow("description, other letter case") << QStringLiteral(" demonstração filial 2 ") << 1;
        // A number counts from 1 and find returns the zero-based index: "1" gives 0, and "3" with
        // two entries gives -1.
        QTest::newRow("number from 1") << QStringLiteral("1") << 0;
        QTest::newRow("number past the list") << QStringLiteral("3") << -1;
        QTest::newRow("unknown") << QStringLiteral("Matriz") << -1;
    }
    void networkNamedByDescriptionOrNumber()
    {
        QFETCH(QString, name);
        QFETCH(int, expected);
        QList<NetworkEntry> entries(2);
        entries[0].Descricao = QStringLiteral("Demonstração");
        entries[1].Descricao = QStringLiteral("Demonstração Filial 2");
        // The result is cast to int so that QCOMPARE compares two ints.
        QCOMPARE(int(NetworkList::find(entries, name)), expected);
    }

    void displayDescriptionIsCutTo30()
    {
        NetworkEntry entry;
        entry.Descricao = QString(40, QLatin1Char('d'));
        // 40 characters come back as 30 for display, while parse keeps the stored value whole.
        QCOMPARE(entry.displayDescription().size(), 30);
    }

    void hostileInputEndsQuickly_data()
    {
        QTest::addColumn<QByteArray>("file");
        // Four MB of bytes from a fixed-seed linear congruential sequence, taking the top byte of
        // each state, so every run tests the same garbage.
        QByteArray garbage(4 * 1024 * 1024, '\0');
        quint32 seed = 12345;
        for (char &c : garbage) {
            seed = seed * 1103515245u + 12345u;
            c = char(seed >> 24);
        }
        QTest::newRow("binary garbage") << garbage;
        // 300000 opening tags on one line, none closed.
        QTest::newRow("one huge line of tags") << QByteArray("<Servidor>").repeated(300000);
        // 100000 records, the most any row holds, which is where the bound on the entry count
        // below comes from.
        QTest::newRow("many records") << QByteArray("<Servidor>s</Servidor></CONEXAO>\n").repeated(100000);
        QTest::newRow("lines without tags") << QByteArray("just text\n").repeated(400000);
    }
    void hostileInputEndsQuickly()
    {
        QFETCH(QByteArray, file);
        const NetworkListResult result = NetworkList::parse(file);
        // The test checks only that parse returns and never makes more entries than the input has
        // records.
        QVERIFY(result.entries.size() <= 100000);
    }

    // A list the ERP wrote is a few short records: anything past the limits
    // is refused whole, at once, with the limit named (the chooser shows it
    // in its box and ends).
    void listPastItsLimitsIsRefused_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("says");
        const QByteArray record = "<Servidor>loja,1433</Servidor><Descricao>Loja</Descricao></CONEXAO>\n";
        // Integer division rounds down, so one record more than MaxFileBytes / record.size() puts
        // the total past MaxFileBytes by less than one record, while each line stays short.
        QTest::newRow("file over 1 MB, every line short")
            << record.repeated(int(NetworkList::MaxFileBytes / record.size()) + 1) << QStringLiteral("1 MB");
        // With 20 MB on a single line, the size limit is what gets reported, not the line length.
        QTest::newRow("tens of MB without a line end")
            << QByteArray(20 * 1024 * 1024, 'x') << QStringLiteral("1 MB");
        QTest::newRow("one line over the limit after a good record")
            << record + QByteArray(NetworkList::MaxLineLength + 1, ' ') + "\n" + record
            << QStringLiteral("linha 2 tem mais de %1").arg(NetworkList::MaxLineLength);
        // The 11-character opening tag plus MaxLineLength bytes puts the last line over the limit,
        // and it counts even without a line end.
        QTest::newRow("last line over the limit, no line end")
            << record + "<Descricao>" + QByteArray(NetworkList::MaxLineLength, 'd') << QStringLiteral("linha 2");
    }
    void listPastItsLimitsIsRefused()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, says);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("ArqID7.txt"));
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file);
        out.close();
        // parse on the bytes and readFile on the same bytes written to disk must refuse alike.
        for (const NetworkListResult &result : {NetworkList::parse(file), NetworkList::readFile(path)}) {
            QVERIFY(result.entries.isEmpty());
            QVERIFY2(result.error.contains(says), qPrintable(result.error));
        }
    }

    void lineAtTheLimitIsRead()
    {
        // The description is cut for the grid, not refused.
        const QByteArray line = "<Descricao>" + QByteArray(NetworkList::MaxLineLength - 23, 'd') + "</Descricao>\r\n";
        // The tags take 11 + 12 = 23 characters, so the line without its CR LF is exactly
        // MaxLineLength: the limit counts a line's content, not its line end.
        QCOMPARE(line.size() - 2, NetworkList::MaxLineLength);
        // The </CONEXAO> after the CR LF closes one record with the long description.
        const NetworkListResult result = NetworkList::parse(line + "</CONEXAO>");
        QVERIFY(result.error.isEmpty());
        QCOMPARE(result.entries.size(), 1);
    }

    // Unlike a refused list, a missing file gives no entries and no error.
    void missingFileGivesAnEmptyList()
    {
        QTemporaryDir dir;
        const NetworkListResult result = NetworkList::readFile(dir.filePath(QStringLiteral("ArqID7.txt")));
        QVERIFY(result.entries.isEmpty());
        QVERIFY(result.error.isEmpty());
    }

    void commandLinePathOverridesTheDefault()
    {
        QVERIFY(NetworkList::defaultPath().endsWith(QStringLiteral("ArqID7.txt")));
        // path() returns the override while one is set.
        NetworkList::setPathOverride(QStringLiteral("/tmp/other.txt"));
        QCOMPARE(NetworkList::path(), QStringLiteral("/tmp/other.txt"));
        // An empty override puts path() back on defaultPath().
        NetworkList::setPathOverride(QString());
        QCOMPARE(NetworkList::path(), NetworkList::defaultPath());
    }
};

QTEST_GUILESS_MAIN(TestNetworkList)
#include "tst_networklist.moc"
