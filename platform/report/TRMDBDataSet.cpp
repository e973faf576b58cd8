/*
 * Keeps a list of every live data set, joined on construction and left on destruction, so that
 * find() can look one up by name without regard to case; the earliest one still alive wins.
 */
#include "platform/report/TRMDBDataSet.h"

#include "platform/data/TFDQuery.h"

#include <QList>

namespace {
QList<TRMDBDataSet *> &living()
{
    static QList<TRMDBDataSet *> all;
    return all;
}
}

TRMDBDataSet::TRMDBDataSet(const QString &name, QObject *parent) : QObject(parent), m_name(name)
{
    living().append(this);
}

TRMDBDataSet::~TRMDBDataSet()
{
    living().removeOne(this);
}

TRMDBDataSet *TRMDBDataSet::find(const QString &name)
{
    for (TRMDBDataSet *d : living())
        if (d->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}
