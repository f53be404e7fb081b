// Feeds arbitrary bytes to the promotion image download as the server's answer: decoding with
// the pixel cap and saving into the writable directory. The stored path must stay inside that
// directory, and a saved file must read back as the picture that was decoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/render/image.h"
#include "engine/services/http_request.h"
#include "engine/services/http_response.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/promo/detail_for_cross_promotion.h"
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
    store.setString(game::keys::kAppToShowImageBuffer, "");
    const std::string file = "img7.png";
    const std::string path = fuzzing::workDir() + file;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);

    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setTag(file);
    engine::RefPtr<engine::HttpResponse> response =
        engine::owned(new engine::HttpResponse(request));
    response->setSucceed(true);
    response->setResponseCode(200);
    response->setResponseData(std::vector<char>(reinterpret_cast<const char*>(data),
                                                reinterpret_cast<const char*>(data) + size));

    game::DetailForCrossPromotion* catalogue = game::DetailForCrossPromotion::create();
    catalogue->onImageDownLoaded(nullptr, response.get());
    response.reset();
    engine::AutoreleasePool::shared().drain();

    check(store.getString(game::keys::kAppToShowImageBuffer) == path);
    engine::Image decoded = engine::Image::decode(data, size, "input");
    if (decoded.empty()) {
        check(!std::filesystem::exists(path));
        return 0;
    }
    engine::Image saved = engine::Image::loadFile(path);
    check(saved.width() == decoded.width() && saved.height() == decoded.height());
    return 0;
}
