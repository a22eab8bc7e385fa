/*
 * Keeps one atomic pointer to the current host services; it starts at the do-nothing default and
 * is never null.
 */
#include "QmHostServices.h"

#include <atomic>

namespace {
QmNullHostServices nullHostServices;
std::atomic<QmHostServices*> registeredServices{&nullHostServices};
} // namespace

void setHostServices(QmHostServices* services)
{
    registeredServices.store(services ? services : &nullHostServices);
}

QmHostServices& hostServices()
{
    return *registeredServices.load();
}
