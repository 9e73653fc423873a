/*
 * Defines a constructor and destructor that do no work.
 */
#include "src/ui/UIFactory.h"

UIFactory::UIFactory() = default;

UIFactory::~UIFactory() = default;
