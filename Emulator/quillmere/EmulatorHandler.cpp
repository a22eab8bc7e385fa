/*
 * Defines the shared scene pointer, null until a scene is set.
 */
#include "EmulatorHandler.h"

EmulatorHandler* currentEmulatorHandler = nullptr;
