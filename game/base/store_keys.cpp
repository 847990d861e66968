// The catalogue of the fixed store keys.
#include "game/base/store_keys.h"

namespace game::keys {

namespace {

// Flattens the typed key constants into one list of name, type and owner. The two put overloads
// reduce a single key or a whole family to entries, build calls them group by group, and catalogue
// keeps the result for the rest of the program. put_row stands apart: it writes straight to the
// store and never consults the list.
template <class T>
void put(std::vector<CatalogueEntry>& out, const Key<T>& key) {
    out.push_back({key.name, Key<T>::type, key.owner});
}
template <class T, std::size_t N>
void put(std::vector<CatalogueEntry>& out, const KeyFamily<T, N>& family) {
    for (const Key<T>& key : family) put(out, key);
}

// Nothing gathers the constants by itself: a key added to the header shows up in the catalogue
// only once it is put here as well.
std::vector<CatalogueEntry> build() {
    std::vector<CatalogueEntry> out;
    for (const IntKey* key : {&Money, &moneyM1, &moneyM2, &Level, &TimesLaunched, &isRated, &ActiveScene, &FirstTime,
                              &TotalScore, &VaccineCount})
        put(out, *key);
    put(out, Power);
    for (const IntKey* key : {&FinishScore, &FinishScore3X, &Profit, &HasWalked}) put(out, *key);
    for (const IntKey* key : {&CurrentPath, &CurrentIncome, &income, &mergeCar, &addRoad, &nextMap, &ClickHand})
        put(out, *key);
    put(out, Checkout);
    put(out, CurrentLevel);
    put(out, CustomerCapacity);
    put(out, Car);
    put(out, addCar);
    put(out, Clicker);
    put(out, addC);
    put(out, RidePending);
    put(out, RideSeats);
    put(out, priceC);
    put(out, Price);
    put(out, speedC);
    put(out, Speed);
    put(out, Luna);
    put(out, ComeHere);
    put(out, LookOrder);
    put(out, order);
    put(out, NewTruck);
    for (const IntKey& key : Settings) put(out, key);
    return out;
}

}  // namespace

void put_row(lt::Store& store, std::string_view name, const lt::StoreValue& value) {
    if (value.type == lt::StoreType::integer)
        store.set_int(name, value.i);
    else
        store.set_float(name, value.f);
}

const std::vector<CatalogueEntry>& catalogue() {
    // Built on the first call; later calls return the same vector.
    static const std::vector<CatalogueEntry> entries = build();
    return entries;
}

}  // namespace game::keys
