#include "platform/ui/ChineseUi.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ChineseUi {

QFont font()
{
    QFont f(QStringLiteral("WenQuanYi Micro Hei"));
    f.setPixelSize(kFontPixels);
    return f;
}

bool install()
{
    // Owned by the application, so it lives as long as the texts it gives.
    auto *qt = new QTranslator(qApp);
    const bool loaded = qt->load(QStringLiteral("qtbase_zh_CN"),
                                 QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (loaded)
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    QApplication::setFont(font());
    return loaded;
}

} // namespace ChineseUi
