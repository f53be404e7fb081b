/*
 * Fetches a catalogue of promoted games, picks one at random and downloads its picture, with the
 * settings store carrying the results from step to step. callForInformation() asks the host for
 * device information, and the answer, whatever it contains, triggers the catalogue request. A
 * worker step parses the reply, then the response handler stores four parallel lists and calls
 * setNextItemtoShow(). That method picks one position, stores its four values and starts the image
 * request, which follows the same worker-then-handler pattern. The lists stay usable only while
 * entry i means the same game in all four.
 */
#include "game/promo/detail_for_cross_promotion.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/base/log.h"
#include "engine/render/image.h"
#include "engine/services/files.h"
#include "engine/services/http_request.h"
#include "engine/services/random.h"
#include "engine/services/settings_store.h"
#include "game/app/settings_keys.h"
#include "game/core/helping.h"
#include "game/core/host_bridge.h"
#include "game/core/host_messages.h"
#include "game/promo/promo_config.h"
#include "game/promo/splitstring.h"

namespace game {

namespace {

constexpr const char* kCatalogueTag = "GET test1";
// Downloaded promotion images are named "img<k>.png".
constexpr const char* kImagePrefix = "img";
// saveImage() also removes old downloads by these two parts, so a file named any other way would
// escape the cleanup.
constexpr const char* kImageSuffix = ".png";

// A "$" inside a value would split its list into more parts than the other three have, so it is
// dropped; overlong values are cut without splitting a UTF-8 character.
std::string storedValue(const char* text) {
    std::string value;
    for (const char* c = text; *c;) {
        auto lead = static_cast<unsigned char>(*c);
        // The first byte tells the length of a UTF-8 character: 0xC3 gives 2, 0xE2 gives 3, and
        // plain ASCII gives 1.
        std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        std::size_t available = 1;
        // A sequence cut short by the end of the text stops at the terminating zero, so c never
        // steps past it.
        while (available < length && c[available])
            ++available;
        length = std::min(length, available);
        // At 4095 bytes a two-byte character would make 4097, so the value ends at 4095 instead of
        // holding half a character.
        if (value.size() + length > DetailForCrossPromotion::kMaxValueBytes) break;
        if (*c != splitstring::kSeparator) value.append(c, length);
        c += length;
    }
    return value;
}

// The fallback is static because a reference is returned; the other branch refers into list, which
// must therefore outlive the use.
const std::string& entry(const std::vector<std::string>& list, std::size_t i) {
    static const std::string empty;
    return i < list.size() ? list[i] : empty;
}

} // namespace

DetailForCrossPromotion* DetailForCrossPromotion::create() {
    return engine::autoreleased(new DetailForCrossPromotion());
}

// url() puts values in unchanged, so the configured ones are encoded here. The session length is
// already written in encoded form; encoding it again would turn each % into %25.
std::string DetailForCrossPromotion::catalogueUrl() {
    const PromoConfig& config = PromoConfig::shared();
    return config.url("/cpp.php",
                      {
                          {"user_id", PromoConfig::percentEncode(config.deviceId)},
                          {"device_name", "iPad"},
                          {"os_version", "6.0"},
                          {"ratina", "YES"},
                          {"current_date", "2014/09/26"},
                          {"session_length", "%28null%29"},
                          {"bundle_id", PromoConfig::percentEncode(config.applicationId)},
                          {"platform", "Android"},
                          {"brand_id", PromoConfig::percentEncode(config.catalogueBrandId)},
                      });
}

// Clearing the flag before anything is sent makes a second call return at once, even while the
// first answer is outstanding. Nothing here sets it again after a failed download.
void DetailForCrossPromotion::callForInformation(engine::Layer*) {
    auto& store = engine::SettingsStore::shared();
    if (!store.getBool(keys::kShouldDownloadXml)) return;
    store.setBool(keys::kShouldDownloadXml, false);
    // The shared operations of helping are static, so there is no helping object to create here.
    HostBridge::shared().addCallback(messages::kCallbackGroup,
                                     messages::kCallbackGetInformationOfDevice, this,
                                     [this](engine::Ref* sender, const std::string& data) {
                                         getInformationOfDevice(sender, data);
                                     });
    // The callback is registered before the message goes out, so an answer that comes straight
    // away already finds it.
    HostBridge::shared().send(messages::kGetInformationOfDevice);
}

void DetailForCrossPromotion::getInformationOfDevice(engine::Ref*, const std::string&) {
    engine::log("Called from native environment");
    if (!PromoConfig::shared().hasServer()) {
        engine::log("Promotion: no promotion server configured; the catalogue is not requested");
        return;
    }
    downloadFile(catalogueUrl());
}

void DetailForCrossPromotion::downloadFile(const std::string& url) {
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(url);
    request->setMethod(engine::HttpMethod::Get);
    request->setTag(kCatalogueTag);
    // Parsing megabytes would stall a frame; the worker reads the lists, the handler stores them.
    request->setWorkerStep([](const std::vector<char>& body) -> std::shared_ptr<const void> {
        return std::make_shared<const ParsedCatalogue>(parseCatalogue(body.data(), body.size()));
    });
    request->setTarget(this);
    request->setResponseCallback(
        [this](engine::HttpClient* client, engine::HttpResponse* response) {
            onHttpRequestCompleted(client, response);
        });
    engine::HttpClient::shared().send(request);
}

void DetailForCrossPromotion::onHttpRequestCompleted(engine::HttpClient*,
                                                     engine::HttpResponse* response) {
    if (!response) return;
    engine::log("response code: %ld", response->getResponseCode());
    if (response->isSucceed()) {
        if (auto parsed = response->getWorkerResult<ParsedCatalogue>()) {
            storeCatalogue(*parsed);
        } else {
            mainParsing(response->getResponseData());
        }
    } else {
        engine::log("response failed");
        engine::log("error buffer: %s", response->getErrorBuffer().c_str());
    }
}

int DetailForCrossPromotion::mainParsing(const std::vector<char>& bytes) {
    return storeCatalogue(parseCatalogue(bytes.data(), bytes.size()));
}

DetailForCrossPromotion::ParsedCatalogue DetailForCrossPromotion::parseCatalogue(const char* data,
                                                                                 std::size_t size) {
    ParsedCatalogue parsed;
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(data, size);
    if (!result) {
        parsed.error = result.description();
        return parsed;
    }
    parsed.readable = true;
    // The games are expected inside the first child of the xml element, whatever that child is
    // called. If either is missing, pugixml gives null nodes, the loop does not run and games
    // stays 0, which storeCatalogue() treats as nothing to store.
    pugi::xml_node list = document.child("xml").first_child();
    // These names refer into parsed.lists, so their order fixes which index storeCatalogue() must
    // write under which key.
    auto& [name, url, promo, image] = parsed.lists;
    for (pugi::xml_node game = list.child("game"); game; game = game.next_sibling("game")) {
        // Games past the limit are still counted for the log: 503 entries give games 500 and
        // ignored 3.
        if (parsed.games == kMaxGames) {
            ++parsed.ignored;
            continue;
        }
        // The count decides, not whether name is empty: a nameless first game followed by Golf
        // gives "$Golf", which has one separator for two games, like the other lists.
        const char* separator = parsed.games == 0 ? "" : "$";
        // A missing child yields an empty string from pugixml, not null, so the game still takes
        // its place in the list.
        name += separator + storedValue(game.child("name").text().get());
        url += separator + storedValue(game.child("url").text().get());
        promo += separator + storedValue(game.child("promotext").text().get());
        image += separator + storedValue(game.child("image").text().get());
        ++parsed.games;
    }
    return parsed;
}

int DetailForCrossPromotion::storeCatalogue(const ParsedCatalogue& catalogue) {
    if (!catalogue.readable) {
        engine::log("Promotion: the catalogue is not readable XML (%s)", catalogue.error.c_str());
        return 0;
    }
    if (catalogue.games == 0) {
        engine::log("Promotion: the catalogue names no game; the stored one is kept");
        return 0;
    }
    if (catalogue.ignored > 0) {
        engine::log(
            "Promotion: the catalogue lists %d games; the %d after the first %d are ignored",
            catalogue.games + catalogue.ignored, catalogue.ignored, kMaxGames);
    }
    // All checks are passed before the first write, so an unreadable or empty catalogue leaves the
    // stored one whole. setNextItemtoShow() reads the lists back from the store and so has to run
    // after the writes.
    auto& store = engine::SettingsStore::shared();
    store.setString(keys::kCpAppName, catalogue.lists[0]);
    store.setString(keys::kCpAppUrl, catalogue.lists[1]);
    store.setString(keys::kCpAppPromo, catalogue.lists[2]);
    store.setString(keys::kCpAppImageUrl, catalogue.lists[3]);
    setNextItemtoShow();
    return catalogue.games;
}

void DetailForCrossPromotion::setNextItemtoShow() {
    auto& store = engine::SettingsStore::shared();
    std::string nameList = store.getString(keys::kCpAppName);
    std::string urlList = store.getString(keys::kCpAppUrl);
    std::string promoList = store.getString(keys::kCpAppPromo);
    std::string imageList = store.getString(keys::kCpAppImageUrl);
    if (nameList.size() <= 4) return;

    // Lists stored before the cap may hold more; only the first games are offered.
    std::vector<std::string> names = splitstring::androidSpliteString(nameList, kMaxGames);
    std::vector<std::string> urls = splitstring::androidSpliteString(urlList, kMaxGames);
    std::vector<std::string> promos = splitstring::androidSpliteString(promoList, kMaxGames);
    std::vector<std::string> images = splitstring::androidSpliteString(imageList, kMaxGames);

    // Only a copy is shuffled: names must keep its order, since its index also selects the link,
    // text and image address.
    std::vector<std::string> shuffled = names;
    helping::randomArray(shuffled);
    auto count = static_cast<std::uint32_t>(shuffled.size());
    const std::string pick = shuffled[engine::RandomSource::shared().uniform(count)];

    std::size_t i = 0;
    // The search turns the picked name back into a position: with names A, B, C and pick C, i is
    // 2, and entry 2 of each list belongs to it. Reading names[i] below relies on the pick being
    // one of names.
    while (i < names.size() && names[i] != pick)
        ++i;
    engine::log("Compare String Are %s    With   %s", names[i].c_str(), pick.c_str());
    engine::log("OK %zu", i);

    // Lists written by this version always have equal counts; a shorter one (left by an older
    // store) reads as empty values rather than past its end.
    store.setString(keys::kAppToShowName, names[i]);
    store.setString(keys::kAppToShowUrl, entry(urls, i));
    store.setString(keys::kAppToShowPromo, entry(promos, i));
    store.setString(keys::kAppToShowImageUrl, entry(images, i));
    // Kept through a killed app as written; made power-loss proof when the app leaves the
    // foreground rather than now, in the tick that shows a popup.
    store.requestFlush();
    downLoadImage(entry(images, i));
}

void DetailForCrossPromotion::downLoadImage(const std::string& url) {
    engine::log("image Name %s", url.c_str());
    int k = helping::randomInt(1, 100);
    char tag[32];
    // For k = 42 this gives "img42.png". Even the longest int fits: 3 + 11 + 4 characters and the
    // terminating zero need 19 of the 32 bytes.
    std::snprintf(tag, sizeof tag, "%s%d%s", kImagePrefix, k, kImageSuffix);
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(url);
    request->setMethod(engine::HttpMethod::Get);
    request->setTag(tag);
    // Decoding, encoding and the synced write take milliseconds: the worker does them, the
    // handler only stores where the picture is.
    request->setWorkerStep([folder = engine::FileUtils::shared().writablePath(),
                            fileName = std::string(tag)](const std::vector<char>& body) {
        // Folder and name are captured as copies because the step can run after this function has
        // returned and tag is gone.
        return std::make_shared<const SavedImage>(saveImage(body, folder, fileName));
    });
    request->setTarget(this);
    request->setResponseCallback(
        [this](engine::HttpClient* client, engine::HttpResponse* response) {
            onImageDownLoaded(client, response);
        });
    engine::HttpClient::shared().send(request);
}

void DetailForCrossPromotion::onImageDownLoaded(engine::HttpClient*,
                                                engine::HttpResponse* response) {
    if (!response) {
        engine::log("No Response");
        return;
    }
    engine::log("response code: %ld", response->getResponseCode());
    if (!response->isSucceed()) {
        engine::log("response failed");
        engine::log("error buffer: %s", response->getErrorBuffer().c_str());
        return;
    }
    // The tag is our own "img%d.png", never text from the server, so the path stays inside the
    // writable directory.
    const std::string& fileName = response->getHttpRequest()->getTag();
    std::shared_ptr<const SavedImage> saved = response->getWorkerResult<SavedImage>();
    // With no worker result the same saving is done here, under the name the request carries as
    // its tag.
    if (!saved) {
        saved = std::make_shared<const SavedImage>(saveImage(
            response->getResponseData(), engine::FileUtils::shared().writablePath(), fileName));
    }
    if (!saved->decoded) {
        engine::log("Promotion: the image of the next app could not be decoded");
    } else if (!saved->written) {
        engine::log("Promotion: cannot write %s", saved->path.c_str());
    }
    engine::SettingsStore::shared().setString(keys::kAppToShowImageBuffer, saved->path);
}

// The name is appended directly, so folder has to end with its separator: "/data/" and "img42.png"
// give "/data/img42.png". Cleaning up comes after the write, when it is known whether the new file
// must be spared.
DetailForCrossPromotion::SavedImage
DetailForCrossPromotion::saveImage(const std::vector<char>& body, const std::string& folder,
                                   const std::string& fileName) {
    SavedImage saved;
    saved.path = folder + fileName;
    engine::Image image = engine::Image::decode(body.data(), body.size(), fileName);
    saved.decoded = !image.empty();
    // The && means that nothing is saved from an undecodable body, so written is true only
    // together with decoded.
    saved.written = saved.decoded && image.savePng(saved.path, false);
    // Only the image of the app shown next is kept: earlier downloads, and an older one under
    // this name that would otherwise be shown for this app, go.
    engine::FileUtils::keepNewestFiles(folder, kImagePrefix, kImageSuffix, 0,
                                       saved.written ? fileName : "");
    return saved;
}

} // namespace game
