#include "platform/ui/ChineseUi.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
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
    // Qt's own descriptions of files, sizes and dates in the file dialogs
    // follow the default locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    QApplication::setFont(font());
    return loaded;
}

} // namespace ChineseUi
