/*
 * Checks the two directions of the host bridge: messages that the game sends out through a
 * transport, and callbacks that the host calls by name. Both tests use the shared bridge, so each
 * takes its own transport or callbacks away at the end.
 */
#include "game/core/host_bridge.h"

#include <gtest/gtest.h>

#include "host/bridge/recording_transport.h"

namespace {

// Reports its own destruction through a flag owned by the test, which can still be read once the
// object is gone.
class Target : public engine::Ref {
  public:
    explicit Target(bool& gone) : gone_(gone) {}
    ~Target() override { gone_ = true; }

  private:
    bool& gone_;
};

TEST(HostBridge, AnEmptyDictionaryIsSentAsSuchAndNoParametersAsNone) {
    auto& bridge = game::HostBridge::shared();
    double now = 0;
    auto transport = std::make_unique<host::RecordingTransport>([&] { return now; });
    // The bridge owns the transport from the next line on, so this pointer is valid only until
    // setTransport(nullptr) below.
    auto* recorder = transport.get();
    bridge.setTransport(std::move(transport));
    bridge.send("hideAdmob");
    now = 1.25;
    bridge.send("stopSessionIfapplicationInBackGround", {});
    bridge.send("startFlurry", {{"screenName", "Boltwick Main Screen"}});
    auto messages = recorder->takeMessages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_FALSE(messages[0].params.has_value());
    EXPECT_DOUBLE_EQ(messages[0].time, 0);
    ASSERT_TRUE(messages[1].params.has_value());
    EXPECT_TRUE(messages[1].params->empty());
    EXPECT_DOUBLE_EQ(messages[1].time, 1.25);
    EXPECT_EQ(messages[2].params->at("screenName"), "Boltwick Main Screen");
    // Taking the messages empties that list, while the list of names keeps all three.
    EXPECT_TRUE(recorder->takeMessages().empty());
    EXPECT_EQ(recorder->names().size(), 3u);
    bridge.setTransport(nullptr);
}

TEST(HostBridge, ACallbackRunsWithItsTargetWhichStaysAlive) {
    auto& bridge = game::HostBridge::shared();
    bridge.clearCallbacks();
    bool gone = false;
    auto* target = new Target(gone);
    engine::Ref* sender = nullptr;
    std::string data;
    bridge.addCallback("HelloWorldSelectors", "getInformationOfDevice", target,
                       [&](engine::Ref* s, const std::string& json) {
                           sender = s;
                           data = json;
                       });
    // Gives up the test's own reference. The target lives on only because the bridge holds another
    // one until its callbacks are cleared.
    target->release();
    EXPECT_FALSE(gone);
    EXPECT_FALSE(bridge.call("somethingElse", "{}"));
    EXPECT_TRUE(bridge.call("getInformationOfDevice", "{\"UUID\":\"x\"}"));
    EXPECT_EQ(sender, target);
    EXPECT_EQ(data, "{\"UUID\":\"x\"}");
    bridge.clearCallbacks();
    EXPECT_TRUE(gone);
}

} // namespace
