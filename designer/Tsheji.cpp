#include "designer/Tsheji.h"

Tsheji *sheji = nullptr;

Tsheji::Tsheji(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sheji"));
    setWindowTitle(QStringLiteral("Zelqon快递单设计"));
    resize(1000, 700);
}
