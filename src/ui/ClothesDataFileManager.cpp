/*
 * Provides access to the one shared instance through the engine's singleton helper.
 */
#include "src/ui/ClothesDataFileManager.h"

#include "engine/base/ResetRegistry.h"

ClothesDataFileManager* ClothesDataFileManager::getInstance() {
    return engine::processSingleton<ClothesDataFileManager>();
}
