#include <QtTest>
class TestLogin : public QObject { Q_OBJECT };
QTEST_MAIN(TestLogin)
#include "test_login.moc"
