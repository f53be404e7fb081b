/*
 * Runs the promotion catalogue from the host's device information to a stored picture, against a
 * local test server. The answer triggers a catalogue query; its reply is kept in the settings
 * store as four lists joined with dollars, one game is picked from them, and that game's image is
 * downloaded to a numbered file whose path is stored last. The tests set up the server's replies
 * and the configuration first, then build the game, give the host's answer and let the HTTP
 * traffic settle before reading the store, the log and the requests. Failed replies, overlong or
 * very short lists and undecodable images are covered too.
 */
#include "game/promo/detail_for_cross_promotion.h"

#include <SDL_image.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/director.h"
#include "engine/services/files.h"
#include "game/menus/game_selection.h"
#include "game/menus/hello_world.h"
#include "tests/game/promo_world.h"
#include "tests/support/game_fixture.h"

namespace {

namespace keys = game::keys;

// The image fields are only markers. A server's address is known once it runs, so the tests put
// the real image URLs in their place.
const std::vector<PromoGame> kThreeGames = {
    {"Gear Garden", "https://example.com/gear", "Grow cogs.", "IMG1"},
    {"Bubble Dock", "https://example.com/bubble", "Pop bubbles.", "IMG2"},
    {"Kite Workshop", "https://example.com/kite", "Fly kites.", "IMG3"},
};

// A store left by an earlier run holding an older catalogue and its pick.
GameFixture::Options withOldCatalogue() {
    // All four lists hold two entries, so they agree in length, and the pick names the first of
    // them. Tests of failed downloads compare against these values.
    return GameFixture::seeded(true, [](engine::SettingsStore& store) {
        store.setString(keys::kCpAppName, "Old One$Old Two");
        store.setString(keys::kCpAppUrl, "u1$u2");
        store.setString(keys::kCpAppPromo, "p1$p2");
        store.setString(keys::kCpAppImageUrl, "i1$i2");
        store.setString(keys::kAppToShowName, "Old One");
        store.setString(keys::kAppToShowImageBuffer, "/old/img7.png");
    });
}

// Counts separators: a list of n games has n - 1 of them, so three games give 2 even when one part
// is empty.
std::size_t countOf(const std::string& text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

TEST(DetailForCrossPromotion, TheMainMenuAsksTheHostOnceAndItsAnswerSendsTheCatalogueQueryInOrder) {
    PromoWorld world;
    auto& config = game::PromoConfig::shared();
    // These three values come back in the query below as user_id, bundle_id and brand_id, so each
    // is given a value that can be told apart.
    config.deviceId = "0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D";
    config.applicationId = "com.example.robots";
    config.catalogueBrandId = "77";
    GameFixture game;
    EXPECT_EQ(game.messagesNamed("getInformationOfDevice").size(), 1u);
    EXPECT_FALSE(game.messagesNamed("getInformationOfDevice")[0].params.has_value());
    EXPECT_FALSE(game.store().getBool(keys::kShouldDownloadXml));
    // Building the menu only asks the host. No request goes out until the device information
    // arrives.
    EXPECT_TRUE(world.server.targets().empty());

    ASSERT_TRUE(PromoWorld::answerDeviceInformation());
    EXPECT_TRUE(game.log().contains("Called from native environment"));
    ASSERT_TRUE(settleHttp(game));
    // Stops here if no query was sent, because the next check reads the first element.
    ASSERT_FALSE(world.server.targetsUnder("/cpp.php").empty());
    // The whole string is compared, so the order of the parameters and their escaping count as
    // well: %28null%29 is "(null)" with its brackets percent-encoded.
    EXPECT_EQ(world.server.targetsUnder("/cpp.php")[0],
              "/cpp.php?user_id=0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D&device_name=iPad"
              "&os_version=6.0&ratina=YES&current_date=2014/09/26&session_length=%28null%29"
              "&bundle_id=com.example.robots&platform=Android&brand_id=77");
}

TEST(DetailForCrossPromotion, TheDefaultConfigurationHasOurOwnIdentifiersAndNoServer) {
    // A fresh object is checked rather than the shared one, whose fields other tests change.
    game::PromoConfig config;
    EXPECT_TRUE(std::regex_match(
        config.deviceId,
        std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
    // The whole identifier has to match: lower-case letters in at least three parts joined by
    // dots, as in com.example.robots.
    EXPECT_TRUE(std::regex_match(config.applicationId, std::regex("[a-z]+(\\.[a-z]+){2,}")));
    EXPECT_NE(config.catalogueBrandId, config.downloadBrandId);
    EXPECT_FALSE(config.hasServer());
}

TEST(DetailForCrossPromotion, WithoutAServerTheCatalogueIsNotRequestedAndOneLineSaysSo) {
    PromoWorld world;
    // An empty server name stands for no server. It is cleared before the game is built and before
    // the host's answer would start the query.
    game::PromoConfig::shared().server.clear();
    GameFixture game;
    ASSERT_TRUE(PromoWorld::answerDeviceInformation());
    ASSERT_TRUE(settleHttp(game));
    EXPECT_TRUE(world.server.targets().empty());
    int lines = 0;
    for (const auto& line : game.log().lines())
        lines += line.find("no promotion server configured") != std::string::npos;
    // Exactly one line: the missing server is reported, but not repeated.
    EXPECT_EQ(lines, 1);
}

// One catalogue and the lists it should leave. The field "what" also becomes the end of the test's
// name, so it has to be unique and made of letters and digits.
struct CatalogueCase {
    const char* what;
    std::vector<PromoGame> games;
    std::vector<std::string> lists; // name, url, promo, image lists as stored.
};

// GoogleTest finds this overload by the argument's type and prints the case's name instead of the
// raw bytes of the struct.
void PrintTo(const CatalogueCase& c, std::ostream* out) {
    *out << c.what;
}

class CatalogueStored : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(CatalogueStored, ListsAreJoinedWithDollarsAndKeepEqualCounts) {
    const CatalogueCase& c = GetParam();
    PromoWorld world;
    std::vector<PromoGame> games = c.games;
    // Turns "IMG1" into the server's address followed by /images/IMG1, so that whichever game is
    // picked has an image to fetch.
    for (auto& g : games)
        g.image = world.server.url("/images/" + g.image);
    world.server.setCatalogue({200, catalogueXml(games)});
    world.server.setImage({200, pngBytes(), "image/png"});
    GameFixture game;
    PromoWorld::answerDeviceInformation();
    ASSERT_TRUE(settleHttp(game));

    std::vector<std::string> expected = c.lists;
    // The expected image list gets the same addresses: each IMG in "IMG1$IMG2$IMG3" is replaced,
    // and the number and the dollar after it stay.
    expected[3] =
        std::regex_replace(expected[3], std::regex("IMG"), world.server.url("/images/IMG"));
    EXPECT_EQ(PromoWorld::storedLists(), expected);
    // The lists are matched up by position, so all must split into equally many parts. For "Grow
    // cogs.$$Fly kites." that is 3, which holds only if the splitter keeps the empty middle part.
    std::size_t parts = game::splitstring::androidSpliteString(expected[0]).size();
    for (const auto& list : PromoWorld::storedLists()) {
        EXPECT_EQ(countOf(list, '$'), games.size() - 1);
        EXPECT_EQ(game::splitstring::androidSpliteString(list).size(), parts);
    }
    // One of them is picked and its image fetched.
    EXPECT_EQ(world.server.targetsUnder("/images/").size(), 1u);
    EXPECT_NE(PromoWorld::storedNext()[0], "");
}

// The last case leaves out the middle game's promo text. Its place must stay as an empty part, or
// the third game's text would move to the second game.
INSTANTIATE_TEST_SUITE_P(
    Catalogues, CatalogueStored,
    ::testing::Values(
        CatalogueCase{"OneGame",
                      {{"Gear Garden", "https://example.com/gear", "Grow cogs.", "IMG1"}},
                      {"Gear Garden", "https://example.com/gear", "Grow cogs.", "IMG1"}},
        CatalogueCase{
            "ThreeGames",
            kThreeGames,
            {"Gear Garden$Bubble Dock$Kite Workshop",
             "https://example.com/gear$https://example.com/bubble$https://example.com/kite",
             "Grow cogs.$Pop bubbles.$Fly kites.", "IMG1$IMG2$IMG3"}},
        CatalogueCase{"MiddleGameWithoutPromoText",
                      {kThreeGames[0], {"Bubble Dock", "u2", "", "IMG2", false}, kThreeGames[2]},
                      {"Gear Garden$Bubble Dock$Kite Workshop",
                       "https://example.com/gear$u2$https://example.com/kite",
                       "Grow cogs.$$Fly kites.", "IMG1$IMG2$IMG3"}}),
    [](const auto& info) { return std::string(info.param.what); });

// A port of 127.0.0.1 that was free a moment ago and has nobody listening on it.
int closedPort() {
    // The address starts zeroed, so its port is 0 and the system picks a free one.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Reads back the port the system chose. The socket never listens and is closed again, so a
    // connection to that port is refused.
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    // Ports are kept in network byte order in the address, so the number is converted before it is
    // used as text.
    return ntohs(address.sin_port);
}

// With "refused" set the connection itself fails, and the status and body of the case never reach
// the game.
struct FailureCase {
    const char* what;
    int status;
    std::string body;
    bool refused = false;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.what;
}

class CatalogueRejected : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CatalogueRejected, LeavesTheStoredListsAndPickUnchanged) {
    const FailureCase& c = GetParam();
    PromoWorld world;
    world.server.setCatalogue({c.status, c.body});
    if (c.refused) {
        int port = closedPort();
        // Points the game at the closed port in place of the test server. This has to happen
        // before the host's answer starts the query.
        game::PromoConfig::shared().server = "127.0.0.1:" + std::to_string(port);
    }
    GameFixture game(withOldCatalogue());
    // The values are taken from the running game just before the answer, so any difference
    // afterwards comes from the reply.
    const auto lists = PromoWorld::storedLists();
    const auto next = PromoWorld::storedNext();
    PromoWorld::answerDeviceInformation();
    ASSERT_TRUE(settleHttp(game));
    EXPECT_EQ(PromoWorld::storedLists(), lists);
    EXPECT_EQ(PromoWorld::storedNext(), next);
    // A rejected catalogue leads to no new pick, and so to no image request either.
    EXPECT_TRUE(world.server.targetsUnder("/images/").empty());
    if (c.status != 200 || c.refused) {
        EXPECT_TRUE(game.log().contains("response failed"));
    }
    // A refused connection brings no status to log. The 200 in its table row is only a filler.
    if (!c.refused) {
        EXPECT_TRUE(game.log().contains("response code: " + std::to_string(c.status)));
    }
}

// ServerError carries a valid catalogue, so only its status can cause the rejection. The other way
// round, the 200 replies fail on content: cut-off XML, a list without a game element, a game
// beside the list instead of in it, a wrong root element, or nothing at all.
INSTANTIATE_TEST_SUITE_P(
    Failures, CatalogueRejected,
    ::testing::Values(FailureCase{"ServerError", 500, catalogueXml(kThreeGames)},
                      FailureCase{"NotFound", 404, "missing"},
                      FailureCase{"RefusedConnection", 200, "", true},
                      FailureCase{"MalformedXml", 200, "<xml><games><game><name>A</name>"},
                      FailureCase{"NoGame", 200,
                                  "<xml><games><app><name>Nope</name></app></games></xml>"},
                      FailureCase{"GamesOutsideTheList", 200,
                                  "<xml><games/><game><name>Stray</name></game></xml>"},
                      FailureCase{"NoXmlElement", 200,
                                  "<catalogue><games><game><name>X</name>"
                                  "</game></games></catalogue>"},
                      FailureCase{"EmptyBody", 200, ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(DetailForCrossPromotion, ALongCatalogueKeepsItsFirstFiveHundredGamesAndLogsTheRest) {
    PromoWorld world;
    // A constant source cannot shuffle many apps; the real one can.
    engine::RandomSource::shared().reset();
    std::vector<PromoGame> games;
    games.reserve(1200);
    for (int i = 0; i < 1200; ++i) {
        // All games share one image address, so the pick can fall on any of them and still find
        // its picture.
        games.push_back({"App" + std::to_string(i), "https://example.com/" + std::to_string(i),
                         "Promo " + std::to_string(i), world.server.url("/images/one")});
    }
    world.server.setCatalogue({200, catalogueXml(games)});
    world.server.setImage({200, pngBytes(), "image/png"});
    GameFixture game;
    PromoWorld::answerDeviceInformation();
    ASSERT_TRUE(settleHttp(game));
    EXPECT_TRUE(game.log().contains(
        "Promotion: the catalogue lists 1200 games; the 700 after the first 500 are ignored"));
    auto lists = PromoWorld::storedLists();
    // The cap has to hold for all four lists, or positions would no longer match. Names start at
    // App0, so the 500th is App499.
    for (const auto& list : lists)
        EXPECT_EQ(game::splitstring::androidSpliteString(list).size(), 500u);
    EXPECT_EQ(game::splitstring::androidSpliteString(lists[0]).back(), "App499");
    EXPECT_EQ(game::splitstring::androidSpliteString(lists[1]).back(), "https://example.com/499");
    // Searching backwards from position 0 can only match at the start, so this tests for the
    // prefix "App".
    EXPECT_EQ(PromoWorld::storedNext()[0].rfind("App", 0), 0u);
}

TEST(DetailForCrossPromotion, AStoredListLongerThanTheCapIsPickedFromItsFirstGames) {
    GameFixture game;
    std::string names, urls;
    for (int i = 0; i < 800; ++i) {
        // Only entries after the first get a dollar in front: "App0$App1$App2", with no empty part
        // at either end.
        names += (i ? "$App" : "App") + std::to_string(i);
        urls += (i ? "$u" : "u") + std::to_string(i);
    }
    game.store().setString(keys::kCpAppName, names);
    game.store().setString(keys::kCpAppUrl, urls);
    // The cap also has to hold when picking, because this list was put in the store directly and
    // never went through the catalogue's own cut.
    for (int pick = 0; pick < 50; ++pick) {
        game::DetailForCrossPromotion::create()->setNextItemtoShow();
        // Drops the three letters of "App", so "App417" gives 417. The address must then be
        // "u417", which shows that both come from the same position.
        int picked = std::stoi(PromoWorld::storedNext()[0].substr(3));
        EXPECT_LT(picked, 500);
        EXPECT_EQ(PromoWorld::storedNext()[1], "u" + std::to_string(picked));
    }
    // There is no PromoWorld in this test, so it shuts the shared HTTP client down itself.
    engine::HttpClient::shared().shutdown();
}

TEST(DetailForCrossPromotion, ASecondMainMenuInTheSameLaunchStartsNoSecondFetch) {
    PromoWorld world;
    world.server.setCatalogue({200, catalogueXml(kThreeGames)});
    GameFixture game;
    PromoWorld::answerDeviceInformation();
    ASSERT_TRUE(settleHttp(game));
    game.advance(4.0);
    game.tapNode(game.findOne("Play-Butt-1.png"));
    game.advance(1.5);
    ASSERT_NE(game.screen<game::GameSelection>(), nullptr);
    game.backKey();
    game.advance(1.5);
    ASSERT_NE(game.screen<game::HelloWorld>(), nullptr);
    EXPECT_EQ(game.messagesNamed("getInformationOfDevice").size(), 1u);
    // Main menu, game selection and main menu again: three sessions show that the menu really was
    // opened twice, while the host was asked only once.
    EXPECT_EQ(game.messagesNamed("startFlurry").size(), 3u);
    ASSERT_TRUE(settleHttp(game));
    EXPECT_EQ(world.server.targetsUnder("/cpp.php").size(), 1u);
}

// A JPEG of one colour, encoded by SDL_image.
std::string jpegBytes(int size = 32) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size, size, 24, SDL_PIXELFORMAT_RGB24);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 200, 40, 60));
    // SDL writes into this fixed block and cannot enlarge it. One mebibyte is ample for a small
    // picture of one colour.
    std::vector<char> buffer(1 << 20);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    // The 0 leaves the stream open after saving, because its position is still needed to learn how
    // many bytes were written.
    IMG_SaveJPG_RW(surface, rw, 0, 95);
    auto written = static_cast<std::size_t>(SDL_RWtell(rw));
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    return std::string(buffer.data(), written);
}

// One download and the file it should become. The file number k is the random number modulo 100,
// plus 1: 41 gives 42, 99 gives 100 and 100 wraps round to 1.
struct ImageCase {
    const char* what;
    std::string bytes;
    std::uint32_t random;
    int k;
    std::uint32_t colour; // Expected opaque colour of the saved picture.
};

void PrintTo(const ImageCase& c, std::ostream* out) {
    *out << c.what;
}

class ImageSaved : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ImageSaved, AsAnOpaquePngNamedByItsRandomNumberWithItsPathStored) {
    const ImageCase& c = GetParam();
    PromoWorld world(c.random);
    std::vector<PromoGame> games = {kThreeGames[0]};
    games[0].image = world.server.url("/images/one");
    world.server.setCatalogue({200, catalogueXml(games)});
    // The content type says nothing about the format, so the picture has to be recognised by its
    // bytes.
    world.server.setImage({200, c.bytes, "application/octet-stream"});
    GameFixture game;
    PromoWorld::answerDeviceInformation();
    ASSERT_TRUE(settleHttp(game));

    const std::string path = game.dataDir() + "img" + std::to_string(c.k) + ".png";
    EXPECT_EQ(game.store().getString(keys::kAppToShowImageBuffer), path);
    EXPECT_EQ(PromoWorld::storedNext()[0], "Gear Garden");
    EXPECT_TRUE(game.log().contains("image Name " + games[0].image));
    std::string saved;
    ASSERT_TRUE(engine::FileUtils::readFile(path, saved));
    // Makes sure that the byte at index 25 exists before it is read.
    ASSERT_GT(saved.size(), 26u);
    EXPECT_EQ(saved.substr(1, 3), "PNG");
    // The signature takes 8 bytes, the chunk's length and type 8, width and height 8 and the bit
    // depth 1, so the colour type is at index 25. The value 2 means RGB without alpha.
    EXPECT_EQ(static_cast<int>(static_cast<unsigned char>(saved[25])), 2) << "PNG colour type RGB";
    engine::Image image = engine::Image::loadFile(path);
    ASSERT_FALSE(image.empty());
    std::uint32_t p = image.pixel(image.width() / 2, image.height() / 2);
    EXPECT_EQ(engine::alphaOf(p), 255);
    // JPEG does not keep colours exactly, so each channel may be off by 6. The JPEG's 200, 40, 60
    // is C8, 28, 3C in the expected colour.
    EXPECT_NEAR(engine::redOf(p), engine::redOf(c.colour), 6);
    EXPECT_NEAR(engine::greenOf(p), engine::greenOf(c.colour), 6);
    EXPECT_NEAR(engine::blueOf(p), engine::blueOf(c.colour), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImageSaved,
    ::testing::Values(ImageCase{"Png", pngBytes(0xFF2080C0), 41, 42, 0xFF2080C0},
                      ImageCase{"Jpeg", jpegBytes(), 99, 100, 0xFFC8283C},
                      ImageCase{"PngLowestNumber", pngBytes(0xFF10E020), 100, 1, 0xFF10E020}),
    [](const auto& info) { return std::string(info.param.what); });

// The pick is stored when the catalogue arrives and the path only after a good image reply. A 404
// therefore leaves the new game's name beside the old path.
TEST(DetailForCrossPromotion, AFailedImageLeavesTheOldPath) {
    PromoWorld world;
    std::vector<PromoGame> games = {kThreeGames[1]};
    games[0].image = world.server.url("/images/gone");
    world.server.setCatalogue({200, catalogueXml(games)});
    world.server.setImage({404, "no picture", "text/plain"});
    GameFixture game(withOldCatalogue());
    PromoWorld::answerDeviceInformation();
    ASSERT_TRUE(settleHttp(game));
    EXPECT_EQ(PromoWorld::storedNext()[0], "Bubble Dock");
    EXPECT_EQ(game.store().getString(keys::kAppToShowImageBuffer), "/old/img7.png");
    EXPECT_TRUE(game.log().contains("response code: 404"));
    EXPECT_TRUE(game.log().contains("response failed"));
}

// The reply is a plain 200, so the path is stored although nothing could be decoded. An earlier
// file of that name has to go, or the new game would appear with an old picture.
TEST(DetailForCrossPromotion, AnUndecodableImageStoresItsPathButLeavesNoOlderPictureThere) {
    PromoWorld world;
    std::vector<PromoGame> games = {kThreeGames[1]};
    games[0].image = world.server.url("/images/junk");
    world.server.setCatalogue({200, catalogueXml(games)});
    world.server.setImage({200, "this is not a picture", "image/png"});
    GameFixture game(withOldCatalogue());
    // Puts a valid picture where the download is going to be saved, so that its removal can be
    // seen.
    const std::string path = game.dataDir() + "img42.png";
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(path, pngBytes()));
    PromoWorld::answerDeviceInformation();
    ASSERT_TRUE(settleHttp(game));
    EXPECT_EQ(game.store().getString(keys::kAppToShowImageBuffer), path);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The picture is decoded and written while it downloads, off the main thread: it is on disk
// before the handler runs, and the handler only stores where it is. A download that does not
// decode is logged and the popup after the next return gives up on it.
struct WorkerImageCase {
    const char* what;
    std::string bytes;
    // Decides the outcome of every later step: whether the file exists, whether the failure is
    // logged and whether the popup appears.
    bool decodes;
};

void PrintTo(const WorkerImageCase& c, std::ostream* out) {
    *out << c.what;
}

class ImageOffTheMainThread : public ::testing::TestWithParam<WorkerImageCase> {};

TEST_P(ImageOffTheMainThread, IsWrittenBeforeItsHandlerAndDecidesThePopup) {
    const WorkerImageCase& c = GetParam();
    PromoWorld world(41);
    std::vector<PromoGame> games = {kThreeGames[0]};
    games[0].image = world.server.url("/images/one");
    world.server.setCatalogue({200, catalogueXml(games)});
    world.server.setImage({200, c.bytes, "image/png"});
    GameFixture game;
    const std::string path = game.dataDir() + "img42.png";
    auto& http = engine::HttpClient::shared();

    PromoWorld::answerDeviceInformation();
    // Waiting does not tick the game, so the reply has arrived here but its handler has not yet
    // run.
    ASSERT_TRUE(http.waitUntilIdle(10));
    game.tick(); // The catalogue is stored and the pick's image requested.
    EXPECT_EQ(PromoWorld::storedNext()[0], "Gear Garden");
    // Again no tick follows the wait. This is the moment between the finished download and its
    // handler, where the file must already be there and the stored path still empty.
    ASSERT_TRUE(http.waitUntilIdle(10));
    ASSERT_EQ(world.server.targetsUnder("/images/").size(), 1u);
    EXPECT_EQ(std::filesystem::exists(path), c.decodes) << "the download's picture on disk";
    EXPECT_EQ(game.store().getString(keys::kAppToShowImageBuffer), "")
        << "stored before its handler ran";
    // This tick runs the image's handler. It stores the path even when the picture did not decode.
    game.tick();
    EXPECT_EQ(game.store().getString(keys::kAppToShowImageBuffer), path);
    EXPECT_EQ(game.log().contains("Promotion: the image of the next app could not be decoded"),
              !c.decodes);
    ASSERT_TRUE(settleHttp(game));

    // The popup comes after a return to the app. Without a usable picture it stays away, and a log
    // line names the game and the path instead.
    game.pause();
    game.resume();
    game.advance(6.0);
    EXPECT_EQ(game.find("cp_popup_bg.png").size(), c.decodes ? 1u : 0u);
    EXPECT_EQ(game.log().contains("ShowCrossPromo: no image of Gear Garden at \"" + path + "\""),
              !c.decodes);
}

// The JPEG is sent as image/png and must still decode. The failing cases are a bare GIF header and
// an empty body, both with status 200.
INSTANTIATE_TEST_SUITE_P(Downloads, ImageOffTheMainThread,
                         ::testing::Values(WorkerImageCase{"Png", pngBytes(), true},
                                           WorkerImageCase{"Jpeg", jpegBytes(), true},
                                           WorkerImageCase{"NotAPicture", "GIF89a?", false},
                                           WorkerImageCase{"Empty", "", false}),
                         [](const auto& info) { return std::string(info.param.what); });

// Old downloads are told apart by name: "img", a number and ".png". So img3.png and img100.png go,
// img42.png is replaced, and image.png and img7.jpg stay because they do not fit the pattern.
TEST(DetailForCrossPromotion, OnlyTheImageOfTheAppShownNextIsKept) {
    PromoWorld world(41);
    std::vector<PromoGame> games = {kThreeGames[0]};
    games[0].image = world.server.url("/images/one");
    world.server.setCatalogue({200, catalogueXml(games)});
    world.server.setImage({200, pngBytes(0xFF2080C0), "image/png"});
    GameFixture game;
    // Downloads of earlier showings, and files that are not promotion images.
    for (const char* name : {"img3.png", "img42.png", "img100.png", "image.png", "img7.jpg",
                             "screen_shot_0.png", "picture.png"}) {
        // The files are written before the host's answer, so they are in place when the download
        // starts to clear up.
        ASSERT_TRUE(engine::FileUtils::writeFileAtomically(game.dataDir() + name, "old"));
    }
    PromoWorld::answerDeviceInformation();
    ASSERT_TRUE(settleHttp(game));
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(game.dataDir())) {
        std::string name = entry.path().filename().string();
        // The settings database is in the same directory. Matching only the start of the name also
        // leaves out any side files SQLite keeps next to it.
        if (!name.starts_with("settings.sqlite")) left.push_back(name);
    }
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"image.png", "img42.png", "img7.jpg", "picture.png",
                                              "screen_shot_0.png"}));
    EXPECT_EQ(engine::Image::loadFile(game.dataDir() + "img42.png").width(), 40)
        << "the new download, not the old file";
}

// Name lists of fewer than five characters. The length of the text counts and not the number of
// names: "A$Bc" holds two names and "$$$$" splits at four dollars, yet both are too short.
class ShortNameList : public ::testing::TestWithParam<const char*> {};

TEST_P(ShortNameList, MakesSetNextItemToShowDoNothing) {
    PromoWorld world;
    GameFixture game(GameFixture::seeded(true, [](engine::SettingsStore& store) {
        store.setString(keys::kCpAppName, GetParam());
        // The other lists are filled, so the short name list is the only reason for doing nothing.
        store.setString(keys::kCpAppUrl, "u$u");
        store.setString(keys::kCpAppPromo, "p$p");
        store.setString(keys::kCpAppImageUrl, "i$i");
    }));
    const auto next = PromoWorld::storedNext();
    // Counting the writes also catches one that stores the same value again, which comparing the
    // values would miss.
    const auto writes = game.storeChanges().size();
    game::DetailForCrossPromotion::create()->setNextItemtoShow();
    ASSERT_TRUE(settleHttp(game));
    EXPECT_EQ(PromoWorld::storedNext(), next);
    EXPECT_EQ(game.storeChanges().size(), writes);
    EXPECT_TRUE(world.server.targets().empty());
}

// Each dollar spelled out, so "" and "$$$$" keep names of their own.
INSTANTIATE_TEST_SUITE_P(Lists, ShortNameList, ::testing::Values("", "A", "Abcd", "A$Bc", "$$$$"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a name,
                             // and no empty name. So "A$Bc" becomes ADollarBc and the empty list
                             // becomes "empty".
                             std::string name;
                             for (const char* c = info.param; *c; ++c)
                                 name += *c == '$' ? std::string("Dollar") : std::string(1, *c);
                             return name.empty() ? std::string("empty") : name;
                         });

// "Ab$Cd" has five characters, the shortest length that is picked from, and is one longer than the
// longest list refused above.
TEST(DetailForCrossPromotion, AFiveCharacterNameListIsPickedFromAndFlushedAsTheAppLeaves) {
    PromoWorld world(1);
    GameFixture game(GameFixture::seeded(true, [&world](engine::SettingsStore& store) {
        store.setString(keys::kCpAppName, "Ab$Cd");
        store.setString(keys::kCpAppUrl, "u1$u2");
        store.setString(keys::kCpAppPromo, "p1$p2");
        store.setString(keys::kCpAppImageUrl,
                        world.server.url("/images/a") + "$" + world.server.url("/images/b"));
    }));
    const int flushes = game.flushCount();
    game::DetailForCrossPromotion::create()->setNextItemtoShow();
    // The pick is written to the store but not flushed at once, so the tick does not wait for the
    // disk. The flush is left to the next pause.
    EXPECT_EQ(game.flushCount(), flushes) << "the pick's tick waited for the disk";
    const auto next = PromoWorld::storedNext();
    // Shuffling two names with a source of ones swaps them twice; the pick is index 1 of that.
    EXPECT_TRUE((next[0] == "Ab" && next[1] == "u1" && next[2] == "p1") ||
                (next[0] == "Cd" && next[1] == "u2" && next[2] == "p2"));
    ASSERT_TRUE(settleHttp(game));
    ASSERT_EQ(world.server.targetsUnder("/images/").size(), 1u);
    // The requested image must be the one stored with the pick, so all four values come from the
    // same position in their lists.
    EXPECT_EQ(world.server.url(world.server.targetsUnder("/images/")[0]), next[3]);
    // Going to the background makes the pick power-loss proof, once.
    game.pause();
    EXPECT_EQ(game.flushCount(), flushes + 1);
    game.resume();
    game.pause();
    // Nothing was stored between the two pauses, so the second one has nothing to flush.
    EXPECT_EQ(game.flushCount(), flushes + 1);
}

TEST(DetailForCrossPromotion, EveryAppIsPickedWithAFairSource) {
    PromoWorld world;
    engine::RandomSource::shared().reset();
    GameFixture game(GameFixture::seeded(true, [](engine::SettingsStore& store) {
        store.setString(keys::kCpAppName, "Gear$Bubble$Kite");
        store.setString(keys::kCpAppUrl, "u1$u2$u3");
        store.setString(keys::kCpAppPromo, "p1$p2$p3");
        // Two dollars make three empty parts, so this list is as long as the others though no game
        // has an image.
        store.setString(keys::kCpAppImageUrl, "$$");
    }));
    std::map<std::string, std::string> seen;
    // Stops once all three names have been seen. With a fair source, 200 picks missing one of them
    // is practically impossible, so reaching the limit means that a game is never chosen.
    for (int i = 0; i < 200 && seen.size() < 3; ++i) {
        game::DetailForCrossPromotion::create()->setNextItemtoShow();
        // Keeps the address under its name, so the comparison below also fails if a name is stored
        // with another game's address.
        seen[game.store().getString(keys::kAppToShowName)] =
            game.store().getString(keys::kAppToShowUrl);
    }
    std::map<std::string, std::string> expected = {
        {"Gear", "u1"}, {"Bubble", "u2"}, {"Kite", "u3"}};
    EXPECT_EQ(seen, expected);
}

} // namespace
