#include "platform/data/AnsiCodec.h"

#include <QtTest>

// The system code page of the text files.
class TestAnsiCodec : public QObject
{
    Q_OBJECT

private slots:
    void codePage936BytesAndBeyond()
    {
        // "打印" as a Chinese Windows system writes it in code page 936.
        QCOMPARE(AnsiCodec::decode(QByteArray("\xB4\xF2\xD3\xA1")), QStringLiteral("打印"));
        QCOMPARE(AnsiCodec::encode(QStringLiteral("打印,A")), QByteArray("\xB4\xF2\xD3\xA1,A"));
        // Characters that code page 936 lacks survive the round trip.
        const QString rare = QStringLiteral("𠀀€🙂ÿ\u00A0");
        QCOMPARE(AnsiCodec::decode(AnsiCodec::encode(rare)), rare);
        // Bytes that mean nothing become a replacement character, not a loss of the rest.
        QCOMPARE(AnsiCodec::decode(QByteArray("a\xFF" "b")), QStringLiteral("a\uFFFDb"));
    }

    void strictUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("chinese") << QByteArray("张三") << true;
        QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x99\x82") << true;
        QTest::newRow("overlong slash") << QByteArray("\xC0\xAF") << false;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("cut off") << QByteArray("\xE5\xBC") << false;
        QTest::newRow("gbk text") << QByteArray("\xD5\xC5\xC8\xFD") << false;
    }

    void strictUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(AnsiCodec::isStrictUtf8(bytes), valid);
    }
};

QTEST_GUILESS_MAIN(TestAnsiCodec)
#include "test_ansicodec.moc"
