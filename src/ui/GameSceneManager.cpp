/*
 * Defaulted constructor and destructor; the vector member manages its own storage.
 */
#include "src/ui/GameSceneManager.h"

GameSceneManager::GameSceneManager() = default;

GameSceneManager::~GameSceneManager() = default;
