/*
 * Registers the tree and branding resource files through one static helper.
 */
#include "resources/Resources.h"

#include <QtGlobal>

static void initAll()
{
    Q_INIT_RESOURCE(tree);
    Q_INIT_RESOURCE(branding);
}

void initResources()
{
    initAll();
}
