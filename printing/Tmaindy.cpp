#include "printing/Tmaindy.h"

Tmaindy *maindy = nullptr;

Tmaindy::Tmaindy(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("maindy"));
    setWindowTitle(QStringLiteral("Zelqon快递打印"));
    resize(1000, 700);
}
