/*
 * Tests DialogService's filter matching, default extension and font choice against scripted
 * dialogs. Each filterMatch row checks matchesFilter on a filter of caption|pattern pairs joined
 * by '|'. It then converts the same filter with qtFilter and matches the file the way Qt's dialog
 * reads it, so both paths must give the expected answer. defaultExtension and fontWithColour
 * script the dialog's answer through a ScriptedDialogs object before calling saveFileName or
 * chooseFont on the instance.
 */
#include "platform/ui/DialogService.h"
#include "support/ScriptedDialogs.h"

#include <QRegularExpression>
#include <QtTest>

// What the dialog service promises beyond the plain Qt dialogs: patterns that
// ignore the case of extensions, and a default extension for save dialogs.
class TestDialogs : public QObject
{
    Q_OBJECT
private slots:
    void filterMatch_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("offered");
        // The pattern is uppercase only, so the lower and mixed rows show that matching ignores
        // case; the last rows cover a filter with two pairs and a pair whose patterns are joined
        // by ';'.
        const QString jpg = QStringLiteral("图片(*.JPG)|*.JPG");
        QTest::newRow("upper") << jpg << "/tmp/FORM.JPG" << true;
        QTest::newRow("lower") << jpg << "/tmp/form.jpg" << true;
        QTest::newRow("mixed") << jpg << "form.Jpg" << true;
        QTest::newRow("other ext") << jpg << "form.png" << false;
        // The pattern must match the whole name, so .jpg followed by another extension is refused.
        QTest::newRow("ext inside name") << jpg << "form.jpg.txt" << false;
        QTest::newRow("second pair") << QStringLiteral("CSV(*.csv)|*.csv|XML(*.xml)|*.xml") << "a.XML" << true;
        QTest::newRow("two patterns") << QStringLiteral("Excel(*.xls;*.xlsx)|*.xls;*.xlsx") << "a.XLSX" << true;
    }
    void filterMatch()
    {
        QFETCH(QString, filter);
        QFETCH(QString, file);
        QFETCH(bool, offered);
        QCOMPARE(DialogService::matchesFilter(file, filter), offered);
        // Qt's dialog takes the patterns in the last parentheses and matches
        // them as wildcards, by case: ours must offer the same files.
        const QString qt = DialogService::qtFilter(filter);
        bool qtOffers = false;
        // Each entry separated by ';;' keeps its patterns in its last parentheses; mid(open + 1,
        // size - open - 2) drops both '(' and the closing ')', so 'XML(*.xml)' (size 10, open 3)
        // gives mid(4, 5) = '*.xml'.
        for (const QString &one : qt.split(QStringLiteral(";;"))) {
            const int open = one.lastIndexOf(QLatin1Char('('));
            const QStringList patterns = one.mid(open + 1, one.size() - open - 2).split(QLatin1Char(' '));
            // Only the file name is matched, so '/tmp/' plays no part; the regular expression is
            // case-sensitive, so the lower and mixed rows pass only if qtFilter's patterns cover
            // those spellings.
            for (const QString &p : patterns)
                if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p))
                        .match(QFileInfo(file).fileName()).hasMatch())
                    qtOffers = true;
        }
        QCOMPARE(qtOffers, offered);
    }

    void defaultExtension_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("result");
        QTest::newRow("none typed") << "/tmp/addresses" << "xml" << "/tmp/addresses.xml";
        QTest::newRow("own kept") << "/tmp/addresses.csv" << "xml" << "/tmp/addresses.csv";
        QTest::newRow("no default") << "/tmp/addresses" << "" << "/tmp/addresses";
        QTest::newRow("dot folder") << "/tmp/my.dir/list" << "csv" << "/tmp/my.dir/list.csv";
        QTest::newRow("cancelled") << "" << "xml" << "";
    }
    void defaultExtension()
    {
        QFETCH(QString, typed);
        QFETCH(QString, ext);
        QFETCH(QString, result);
        ScriptedDialogs dialogs;
        // An empty name scripts no answer, and the cancelled row then expects an empty result.
        if (!typed.isEmpty())
            dialogs.answerFile(typed);
        // The filter is always XML, yet the own-kept row keeps a typed .csv; only a name with no
        // extension gets ext, and the dot-folder row shows that a dot in a folder name does not
        // count.
        QCOMPARE(DialogService::instance().saveFileName(QStringLiteral("XML(*.xml)|*.xml"), QString(), ext),
                 result);
    }

    void fontWithColour()
    {
        ScriptedDialogs dialogs;
        QFont font(QStringLiteral("WenQuanYi Micro Hei"), 12);
        QColor color(Qt::black);
        QFont chosen(QStringLiteral("WenQuanYi Micro Hei"), 20);
        // answerFont scripts the font, whether the dialog is accepted, and the colour picked with
        // it; chooseFont writes both back through its reference arguments.
        dialogs.answerFont(chosen, true, QColor(0x12, 0x34, 0x56));
        QVERIFY(DialogService::instance().chooseFont(font, color));
        QCOMPARE(font.pointSize(), 20);
        QCOMPARE(color, QColor(0x12, 0x34, 0x56));
        // Cancelled: both stay.
        dialogs.answerFont(QFont(), false, QColor(Qt::red));
        QVERIFY(!DialogService::instance().chooseFont(font, color));
        QCOMPARE(font.pointSize(), 20);
        QCOMPARE(color, QColor(0x12, 0x34, 0x56));
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"
