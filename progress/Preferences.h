// The saved progress: eight integers in the device preference store.
//
//   Preferences::Instance()->Level()      read (a record freshly loaded from the store)
//   Preferences::Instance()->Level(3)     write: stores the field, then Save
//   p->_level = 3; p->Save();             the same, in two steps
//
// Every access builds a new record from the store, so the store is the one source of
// truth and two records held at once never disagree about what was last saved.
#pragma once

#include <memory>

class Preferences {
public:
    // Defaults are also the values of keys absent from the store.
    int _level = 1;          // "level": the level the gameplay scene plays next, from 1
    int _levelUnlock = 1;    // "levelUnlock": highest level that can be chosen, from 1
    int _score = 0;          // "score"
    int _rateUs = 1;         // "rateUs": main-menu starts plus one
    int _SwordSelected = 1;  // "swordSelected"
    int _Sword1Unlock = 0;   // "sword1Unlock"
    int _Sword2Unlock = 0;   // "sword2Unlock"
    int _control = 1;        // "control"

    // A new record loaded from engine::prefs(); never null.
    static std::shared_ptr<Preferences> Instance();

    int Level() const { return _level; }
    void Level(int v);
    int LevelUnlock() const { return _levelUnlock; }
    void LevelUnlock(int v);
    int Score() const { return _score; }
    void Score(int v);
    int RateUs() const { return _rateUs; }
    void RateUs(int v);
    int SwordSelected() const { return _SwordSelected; }
    void SwordSelected(int v);
    int Sword1Unlock() const { return _Sword1Unlock; }
    void Sword1Unlock(int v);
    int Sword2Unlock() const { return _Sword2Unlock; }
    void Sword2Unlock(int v);
    int Control() const { return _control; }
    void Control(int v);

    // Reads all eight entries; an absent key gives the field's default.
    void Load();
    // Writes all eight entries, then flushes the store once.
    void Save();
    // Clears the whole store (the consent flag too), flushes, reloads the defaults.
    // Does not save: the store stays empty until the next write. Best times are no
    // progress and stay; BestTimes::clear_all() is the separate step that forgets them.
    void Reset();

private:
    // The record built by the latest access.
    static std::shared_ptr<Preferences> _instance;
};
