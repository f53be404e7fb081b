// Feeds arbitrary bytes to the promotion catalogue as if the server had sent them: parsing,
// storing the four lists and picking the next app. Whatever is stored must keep the lists
// aligned, every value within its cap and free of the separator, and the pick one of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/services/http_client.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/promo/detail_for_cross_promotion.h"
#include "game/promo/splitstring.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::setUp();
    auto& store = engine::SettingsStore::shared();
    if (!store.isOpen()) store.open(fuzzing::workDir() + "settings.sqlite");
    for (const char* key : game::keys::kPromotionStrings)
        store.setString(key, "");

    std::vector<char> bytes(reinterpret_cast<const char*>(data),
                            reinterpret_cast<const char*>(data) + size);
    game::DetailForCrossPromotion* catalogue = game::DetailForCrossPromotion::create();
    int games = catalogue->mainParsing(bytes);
    // The image request may be on its way; it is dropped with the worker, and the catalogue
    // object goes with the pool as it would at the end of a tick.
    engine::HttpClient::shared().shutdown();
    engine::AutoreleasePool::shared().drain();

    using game::splitstring;
    auto names = splitstring::androidSpliteString(store.getString(game::keys::kCpAppName));
    auto urls = splitstring::androidSpliteString(store.getString(game::keys::kCpAppUrl));
    auto promos = splitstring::androidSpliteString(store.getString(game::keys::kCpAppPromo));
    auto images = splitstring::androidSpliteString(store.getString(game::keys::kCpAppImageUrl));
    if (games == 0) {
        for (const char* key : game::keys::kPromotionStrings)
            check(store.getString(key).empty());
        return 0;
    }
    check(names.size() == static_cast<std::size_t>(games));
    check(urls.size() == names.size() && promos.size() == names.size() &&
          images.size() == names.size());
    for (const auto* list : {&names, &urls, &promos, &images}) {
        for (const auto& value : *list)
            check(value.size() <= game::DetailForCrossPromotion::kMaxValueBytes);
    }
    std::string shown = store.getString(game::keys::kAppToShowName);
    if (store.getString(game::keys::kCpAppName).size() <= 4) {
        check(shown.empty());
        return 0;
    }
    std::size_t i = 0;
    while (i < names.size() && names[i] != shown)
        ++i;
    check(i < names.size());
    check(store.getString(game::keys::kAppToShowUrl) == urls[i]);
    check(store.getString(game::keys::kAppToShowPromo) == promos[i]);
    check(store.getString(game::keys::kAppToShowImageUrl) == images[i]);
    return 0;
}
