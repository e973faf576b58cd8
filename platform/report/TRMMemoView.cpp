/*
 * Binds a text box to a field reference and splits such references into a data set name and a
 * field name.
 */
#include "platform/report/TRMMemoView.h"

TRMMemoView::TRMMemoView(TRMReportPage *page) : TRMView(page)
{
    // A new text box has the engine's default font.
    Font = QFont(QStringLiteral("Arial"));
    Font.setPointSize(10);
}

void TRMMemoView::setDataField(const QString &field)
{
    m_dataField = field;
    // Memo's first line is replaced by the reference, and an empty Memo gains it; any later lines
    // stay as they are.
    if (Memo.isEmpty())
        Memo.append(field);
    else
        Memo[0] = field;
}

bool TRMMemoView::parseField(const QString &reference, QString *dataSet, QString *field)
{
    QString s = reference.trimmed();
    if (s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']')))
        s = s.mid(1, s.size() - 2).trimmed();
    const int dot = s.indexOf(QLatin1Char('.'));
    // For example, [RMDB."Name"] becomes RMDB."Name" with the dot at 4. A missing dot, or a dot in
    // first place (no data set name), is rejected.
    if (dot <= 0)
        return false;
    QString name = s.mid(dot + 1).trimmed();
    // The size check of 2 keeps a lone quote character from being stripped.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    if (name.isEmpty())
        return false;
    *dataSet = s.left(dot).trimmed();
    *field = name;
    return true;
}
