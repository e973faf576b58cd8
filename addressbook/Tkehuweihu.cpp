#include "addressbook/Tkehuweihu.h"

Tkehuweihu *kehuweihu = nullptr;

Tkehuweihu::Tkehuweihu(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kehuweihu"));
    setWindowTitle(QStringLiteral("地址维护"));
    resize(908, 640);
}
