#include "platform/data/TFDParams.h"

#include "platform/data/EDatabaseError.h"
#include "platform/data/SqlStatement.h"

static bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c.unicode() > 127;
}

QStringList TFDParams::namesIn(const QString &sql)
{
    QStringList names;
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            const int end = sql.indexOf(c, i + 1);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('[')) {
            const int end = sql.indexOf(QLatin1Char(']'), i + 1);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const int end = sql.indexOf(QLatin1Char('\n'), i);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const int end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':') && i + 1 < n && isNameChar(sql.at(i + 1))) {
            int j = i + 1;
            while (j < n && isNameChar(sql.at(j)))
                ++j;
            const QString name = sql.mid(i + 1, j - i - 1);
            bool seen = false;
            for (const QString &s : names)
                seen = seen || s.compare(name, Qt::CaseInsensitive) == 0;
            if (!seen)
                names.append(name);
            i = j;
        } else {
            ++i;
        }
    }
    return names;
}

void TFDParams::parse(const QString &sql)
{
    // The same text again (an import sets it once per line) keeps the
    // names found before; the values go all the same.
    if (!m_parsed.isNull() && sql == m_parsed) {
        for (TFDParam &p : m_params)
            p.Clear();
        return;
    }
    // The names of the last few texts are remembered: a command that puts
    // its two statements in turn, once per imported row, looks for them once.
    const QStringList *names = nullptr;
    for (const auto &known : m_known)
        if (known.first == sql)
            names = &known.second;
    if (!names) {
        if (m_known.size() >= 8)
            m_known.erase(m_known.begin());
        m_known.emplace_back(sql, namesIn(sql));
        names = &m_known.back().second;
    }
    m_params.clear();
    for (const QString &n : *names)
        m_params.emplace_back(n);
    m_parsed = sql;
}

TFDParam &TFDParams::operator[](int i)
{
    if (i < 0 || i >= Count())
        throw EDatabaseError(QStringLiteral("参数序号 %1 超出范围").arg(i));
    return m_params[size_t(i)];
}

TFDParam *TFDParams::Find(const QString &name)
{
    QString n = name;
    if (n.startsWith(QLatin1Char(':')))
        n.remove(0, 1);
    for (TFDParam &p : m_params)
        if (p.Name().compare(n, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

TFDParam &TFDParams::ByName(const QString &name)
{
    if (TFDParam *p = Find(name))
        return *p;
    throw EDatabaseError(QStringLiteral("参数 [%1] 不存在").arg(name));
}

void TFDParams::bindTo(SqlStatement &st)
{
    bindTo(st, st.parameterCount());
}

void TFDParams::bindTo(SqlStatement &st, int count)
{
    for (int i = 1; i <= count; ++i) {
        const QString &name = st.parameterName(i);
        // The engine numbers the names in order of first appearance, as the
        // list has them, so the parameter at the same place nearly always fits.
        TFDParam *p = nullptr;
        if (i <= Count() && QStringView(name).mid(1) == m_params[size_t(i - 1)].Name())
            p = &m_params[size_t(i - 1)];
        else if (!name.isEmpty())
            p = Find(name);
        if (!p)
            throw EDatabaseError(QStringLiteral("参数 [%1] 不存在").arg(name));
        if (!p->Assigned())
            throw EDatabaseError(QStringLiteral("参数 [%1] 没有赋值").arg(p->Name()));
        st.bind(i, p->valueRef());
    }
}
