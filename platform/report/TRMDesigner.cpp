/*
 * Counts the living designers in one file-scope counter; available is true while any exists.
 */
#include "platform/report/TRMDesigner.h"

namespace {
int g_designers = 0;
}

TRMDesigner::TRMDesigner(QObject *parent) : QObject(parent)
{
    ++g_designers;
}

TRMDesigner::~TRMDesigner()
{
    --g_designers;
}

bool TRMDesigner::available()
{
    return g_designers > 0;
}
