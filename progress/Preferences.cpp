#include "progress/Preferences.h"

#include "engine/platform/prefs.h"

namespace {

struct Entry {
    const char* key;
    int Preferences::*field;
    int fallback;
};

// Load and save order.
constexpr Entry kEntries[] = {
    {"level", &Preferences::_level, 1},
    {"levelUnlock", &Preferences::_levelUnlock, 1},
    {"score", &Preferences::_score, 0},
    {"rateUs", &Preferences::_rateUs, 1},
    {"control", &Preferences::_control, 1},
    {"swordSelected", &Preferences::_SwordSelected, 1},
    {"sword1Unlock", &Preferences::_Sword1Unlock, 0},
    {"sword2Unlock", &Preferences::_Sword2Unlock, 0},
};

}  // namespace

std::shared_ptr<Preferences> Preferences::_instance;

std::shared_ptr<Preferences> Preferences::Instance() {
    // A record is no scene object, so it never counts as live: every access reloads, and
    // whatever was saved last is what the caller sees.
    auto record = std::make_shared<Preferences>();
    record->Load();
    _instance = record;
    return record;
}

void Preferences::Level(int v) { _level = v; Save(); }
void Preferences::LevelUnlock(int v) { _levelUnlock = v; Save(); }
void Preferences::Score(int v) { _score = v; Save(); }
void Preferences::RateUs(int v) { _rateUs = v; Save(); }
void Preferences::SwordSelected(int v) { _SwordSelected = v; Save(); }
void Preferences::Sword1Unlock(int v) { _Sword1Unlock = v; Save(); }
void Preferences::Sword2Unlock(int v) { _Sword2Unlock = v; Save(); }
void Preferences::Control(int v) { _control = v; Save(); }

void Preferences::Load() {
    engine::PrefStore& store = engine::prefs();
    for (const Entry& e : kEntries) this->*e.field = store.get_int(e.key, e.fallback);
}

void Preferences::Save() {
    engine::PrefStore& store = engine::prefs();
    for (const Entry& e : kEntries) store.set_int(e.key, this->*e.field);
    store.flush();
}

void Preferences::Reset() {
    engine::PrefStore& store = engine::prefs();
    // Every integer entry goes; the best times live apart and are left.
    store.delete_all();
    store.flush();
    Load();
}
