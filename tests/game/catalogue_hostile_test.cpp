// Hostile promotion catalogues sent by a real server: none may crash the game, and whatever is
// stored keeps the four lists aligned, every value within its cap and the pick one of the names.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/services/random.h"
#include "game/promo/detail_for_cross_promotion.h"
#include "tests/game/promo_world.h"
#include "tests/support/game_fixture.h"

namespace {

namespace keys = game::keys;
using game::DetailForCrossPromotion;
using game::splitstring;

const char* const kOldNames = "Old One$Old Two";

GameFixture::Options withOldCatalogue() {
    return GameFixture::seeded(true, [](engine::SettingsStore& store) {
        store.setString(keys::kCpAppName, kOldNames);
        store.setString(keys::kCpAppUrl, "u1$u2");
        store.setString(keys::kCpAppPromo, "p1$p2");
        store.setString(keys::kCpAppImageUrl, "i1$i2");
        store.setString(keys::kAppToShowName, "Old One");
    });
}

// The name and the rest go in unescaped, which lets a case plant markup, entities or zero bytes.
// Left out, the rest yields the values u, p and i that the expected lists below contain.
std::string gameXml(const std::string& name,
                    const std::string& rest = "<url>u</url><promotext>p"
                                              "</promotext><image>i</image>") {
    return "<game><name>" + name + "</name>" + rest + "</game>";
}

std::string listOf(const std::string& games) {
    return "<xml><games>" + games + "</games></xml>";
}

// The store is sound whatever came in: equal counts, capped values, and a pick from the names.
void expectSoundStore() {
    const auto lists = PromoWorld::storedLists();
    const auto names = splitstring::androidSpliteString(lists[0]);
    // Splitting an empty list still gives one empty part, so a catalogue with one nameless game
    // and four empty lists passes the count check as 1 against 1.
    for (const auto& list : lists) {
        auto values = splitstring::androidSpliteString(list);
        EXPECT_EQ(values.size(), names.size());
        for (const auto& v : values)
            EXPECT_LE(v.size(), DetailForCrossPromotion::kMaxValueBytes);
    }
    const std::string pick = engine::SettingsStore::shared().getString(keys::kAppToShowName);
    // The pick is required only when the name list is longer than 4 bytes: "Deep" is exactly 4 and
    // is skipped, while " tail" has 5 and is checked.
    if (lists[0].size() > 4) {
        EXPECT_NE(std::find(names.begin(), names.end(), pick), names.end()) << pick;
    }
}

// Writes the little-endian byte order mark, then a zero byte after each character, which is right
// for ASCII input only.
std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

struct HostileCase {
    // Doubles as the test name, so it must be unique and made of letters and digits. The test body
    // also compares it to single out one case.
    const char* what;
    std::string body;
    // The stored name list afterwards; nullopt when the old catalogue must stay.
    std::optional<std::string> names;
    std::function<void()> more = {};
};

std::vector<HostileCase> hostileCases() {
    // A hundred thousand levels would threaten the stack of a parser that recurses once per open
    // element.
    const std::string deepOpen = [] {
        std::string s;
        for (int i = 0; i < 100000; ++i)
            s += "<d>";
        return s;
    }();
    const std::string deepClose = [] {
        std::string s;
        for (int i = 0; i < 100000; ++i)
            s += "</d>";
        return s;
    }();
    std::string manyGames;
    for (int i = 0; i < 3000; ++i)
        manyGames += gameXml("App" + std::to_string(i));
    std::string binary;
    std::mt19937 bytes(7);
    for (int i = 0; i < 5000; ++i)
        binary += static_cast<char>(bytes() & 0xFF);

    // The expected names show the cleaning rules. Text inside a nested element is not part of the
    // name, so only " tail" is left of the bold case. Dollar signs go after character references
    // are decoded, since the separator must not enter a value: decimal 36 and hex 24 both decode
    // to a dollar, leaving "<3 5". A name of 2,000,000 bytes is cut to 4096.
    return {
        {"DeepNestingBeforeTheGame", listOf(deepOpen + deepClose + gameXml("Deep")), "Deep"},
        {"DeepNestingNeverClosed", listOf(gameXml("Lost") + deepOpen), std::nullopt},
        {"DeepNestingInsideAName", listOf(gameXml(deepOpen + "x" + deepClose)), ""},
        {"HugeName", listOf(gameXml(std::string(2'000'000, 'A'))), std::string(4096, 'A')},
        {"HugeMultibytePromo",
         listOf(gameXml(
             "Wide", "<promotext>" +
                         [] {
                             std::string s;
                             for (int i = 0; i < 300000; ++i)
                                 s += "\xC3\xBC";
                             return s;
                         }() +
                         "</promotext>")),
         "Wide",
         [] {
             std::string promo = PromoWorld::storedLists()[2];
             // The 600,000 input bytes are cut to 4096, which is 2048 whole two-byte characters;
             // the next line checks that the cut left a complete one at the end.
             EXPECT_EQ(promo.size(), 4096u);
             EXPECT_EQ(promo.substr(promo.size() - 2), "\xC3\xBC");
         }},
        {"Entities", listOf(gameXml("Gear &amp; Garden &lt;3 &#36;5&#x24;")), "Gear & Garden <3 5"},
        {"DoctypeEntitiesAreNotExpanded",
         "<!DOCTYPE xml [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>" +
             listOf(gameXml("&b;&b;&b;")),
         "&b;&b;&b;"},
        {"Utf8Bom", "\xEF\xBB\xBF" + listOf(gameXml("Bom Robot")), "Bom Robot"},
        {"Utf16Bom", utf16le(listOf(gameXml("Wide Robot"))), "Wide Robot"},
        {"Cdata", listOf(gameXml("<![CDATA[Robo <Fun> & $more]]>")), "Robo <Fun> & more"},
        {"NamesContainingDollars",
         listOf(
             gameXml("$Gear$Garden$", "<url>a$b</url><promotext>$</promotext><image>i$</image>") +
             gameXml("Kite")),
         "GearGarden$Kite",
         [] {
             // Each value loses its dollars before the lists are joined: "a$b" becomes "ab", and a
             // promo of a lone dollar becomes empty, so that list starts with the separator and
             // still splits into two parts.
             EXPECT_EQ(PromoWorld::storedLists(),
                       (std::vector<std::string>{"GearGarden$Kite", "ab$u", "$p", "i$i"}));
         }},
        {"NulByteInAName", listOf(gameXml(std::string("Ze\0ro", 5))), std::nullopt},
        // Only the first 500 games are kept; the rest are logged as ignored.
        {"ThreeThousandGames", listOf(manyGames), std::nullopt,
         [] {
             EXPECT_EQ(splitstring::androidSpliteString(PromoWorld::storedLists()[0]).size(), 500u);
         }},
        {"EmptyGame", listOf("<game/>"), "",
         [] {
             // A game without any fields is still stored and replaces the old catalogue, with one
             // empty value per list.
             EXPECT_EQ(PromoWorld::storedLists(), (std::vector<std::string>{"", "", "", ""}));
         }},
        {"MarkupInsideAName", listOf(gameXml("<b>Bold</b> tail")), " tail"},
        {"RandomBinary", binary, std::nullopt},
        {"OnlyADeclaration", "<?xml version=\"1.0\"?>", std::nullopt},
        {"TextAsTheList", "<xml>just text<game><name>Late</name></game></xml>", std::nullopt},
    };
}

// GoogleTest finds this overload by argument type and prints the short label, where its default
// would dump the object's raw bytes.
void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.what;
}

class HostileCatalogue : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileCatalogue, NeverCrashesAndNeverCorruptsTheStore) {
    const HostileCase& c = GetParam();
    PromoWorld world;
    // A constant source would never satisfy the unbiased pick among thousands of names.
    engine::RandomSource::shared().reset();
    world.server.setCatalogue({200, c.body});
    world.server.setImage({404, "", "text/plain"});
    GameFixture game(withOldCatalogue());
    PromoWorld::answerDeviceInformation();
    // The store is read only once the requests have settled; earlier it could still show the old
    // catalogue, and the rejection cases would pass without testing anything.
    ASSERT_TRUE(settleHttp(game));
    expectSoundStore();
    if (c.names) {
        EXPECT_EQ(PromoWorld::storedLists()[0], *c.names);
    } else if (std::string(c.what) != "ThreeThousandGames") {
        // The 3000-game case also has no expected names but does replace the catalogue, so it is
        // left out here and checked by its own extra step.
        EXPECT_EQ(PromoWorld::storedLists()[0], kOldNames);
    }
    if (c.more) c.more();
}

INSTANTIATE_TEST_SUITE_P(Catalogues, HostileCatalogue, ::testing::ValuesIn(hostileCases()),
                         [](const auto& info) { return std::string(info.param.what); });

// Mutations of a good catalogue (bytes flipped, cut, spliced with markup) parsed straight from
// memory: each result is either rejected or stored soundly.
TEST(HostileCatalogue, MutatedCataloguesAreRejectedOrStoredSoundly) {
    PromoWorld world;
    engine::RandomSource::shared().reset();
    GameFixture game(withOldCatalogue());
    const std::string good =
        listOf(gameXml("Gear Garden") + gameXml("Bubble Dock") + gameXml("Kite"));
    // The zero byte needs the count-and-character constructor, since a plain literal would end at
    // it and give an empty string.
    const std::string pieces[] = {"<",
                                  ">",
                                  "</game>",
                                  "<game>",
                                  "$",
                                  "&",
                                  "&amp;",
                                  "<![CDATA[",
                                  "]]>",
                                  "\xEF\xBB\xBF",
                                  std::string(1, '\0'),
                                  "<name>"};
    std::mt19937 random(2026);
    int stored = 0;
    for (int i = 0; i < 400; ++i) {
        std::string body = good;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            // May equal the size, which insert and erase accept as the end; the overwrite below
            // has to guard against it.
            std::size_t at = random() % (body.size() + 1);
            switch (random() % 3) {
            case 0:
                if (at < body.size()) body[at] = static_cast<char>(random() & 0xFF);
                break;
            case 1:
                body.insert(at, pieces[random() % std::size(pieces)]);
                break;
            default:
                body.erase(at, random() % 12);
                break;
            }
        }
        auto* catalogue = DetailForCrossPromotion::create();
        // Earlier rounds may have replaced the seeded catalogue, so a rejection is compared with
        // the store as it stood just before this parse.
        const auto before = PromoWorld::storedLists();
        int games = catalogue->mainParsing(std::vector<char>(body.begin(), body.end()));
        if (games == 0) {
            EXPECT_EQ(PromoWorld::storedLists(), before) << body;
        } else {
            ++stored;
            EXPECT_EQ(splitstring::androidSpliteString(PromoWorld::storedLists()[0]).size(),
                      static_cast<std::size_t>(games));
        }
        expectSoundStore();
        // Ends a tick so that this round's autoreleased catalogue is let go and does not pile up
        // over 400 rounds.
        game.tick();
    }
    // Most single edits leave a readable catalogue, so both outcomes were exercised.
    EXPECT_GT(stored, 0);
    EXPECT_LT(stored, 400);
}

} // namespace
