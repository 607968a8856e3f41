#pragma once
// The persistent data folder's durable copy (AppPaths::persistentDataPath: the preferences and
// the picture a share sends).
//
// Desktops write those files straight to disk (the preference store syncs its own writes):
// nothing here does anything. The browser build keeps the folder in memory, filled from
// IndexedDB before the game starts; flush() copies every change into IndexedDB in one
// transaction that the browser must write to disk before it completes, so a tab closed
// mid-copy keeps the old copy or the new one, never half of each. Copies never overlap: a flush
// asked for while one runs follows it. stored() is true once everything flushed so far is on
// disk; lastError() names the last copy that failed ("" when none did). Main thread only.
#include <string>

namespace engine::PersistentStorage {

void flush();
bool stored();
std::string lastError();

}  // namespace engine::PersistentStorage
