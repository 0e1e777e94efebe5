#include "resources/Resources.h"

#include <QtCore/qglobal.h>

// Q_INIT_RESOURCE declares its function where it is used, so it must not be used in a namespace.
static void RegisterPictures()
{
    Q_INIT_RESOURCE(resources);
}

void Resources::Register()
{
    // Every window asks for the pictures; they are registered with Qt once.
    static const bool registered = (RegisterPictures(), true);
    static_cast<void>(registered);
}
