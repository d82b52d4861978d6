// The user-defaults file.
#include "core/again.h"

void AGain::saveDefaults() {}
void AGain::loadDefaults() {}
